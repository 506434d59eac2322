#pragma once
// The launcher's five user settings and their file, config.ini in the current folder.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/dialogs.h"

namespace orvane {

struct Settings {
    std::wstring DownloadsFolder;
    std::wstring P1Folder;
    std::wstring P2Folder;
    std::int64_t OpenBrowserOnStart = 1;  // flags: non-zero is on
    std::int64_t CheckRom = 1;
};

inline constexpr wchar_t kSettingsFileName[] = L"config.ini";
inline constexpr wchar_t kAskDownloadsPrompt[] = L"Выберите папку загрузок браузера:";

// Whatever tells where Windows keeps the user's Downloads folder: the known folder in the
// program (KnownDownloadsFolder), a fixed answer in tests; "" when it cannot be had.
using DownloadsLookup = std::function<std::wstring()>;

// What start-up has to tell the player after the load; both may hold.
struct LoadResult {
    bool downloadsFolderUsable = false;  // DownloadsFolder names an existing folder
    // config.ini exists but could not be read: the start values hold for this run and the
    // file was left as it is.
    bool fileUnreadable = false;
};

// Reads config.ini into the settings with every default and the downloads-folder fallback
// (DefaultDownloadsFolder, from the lookup), asking the chooser for a downloads folder when
// there is none. The default emulator folders are in programFolder (the program's own
// folder, with its trailing separator). A file that exists but could not be read is never
// saved over, so that the player's file survives a program that held it at the wrong moment.
[[nodiscard]] LoadResult LoadSettings(Settings& settings, std::wstring_view programFolder,
                                      const FolderChooser& chooser,
                                      const DownloadsLookup& downloads);

// Writes the five keys. False when the file could not be written; the old file then stays
// as it was and the values hold only until the program ends.
[[nodiscard]] bool SaveSettings(const Settings& settings);

// The Downloads folder the lookup gives, with a trailing "\"; only when it gives none,
// USERPROFILE + "\Downloads\"; "" when USERPROFILE is not set either.
std::wstring DefaultDownloadsFolder(const DownloadsLookup& downloads);

}  // namespace orvane
