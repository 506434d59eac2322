#pragma once
// The launcher's five user settings and their file, config.ini in the current folder.
#include <cstdint>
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

// What start-up has to tell the player after the load; both may hold.
struct LoadResult {
    bool downloadsFolderUsable = false;  // DownloadsFolder names an existing folder
    // config.ini exists but could not be read: the start values hold for this run and the
    // file was left as it is.
    bool fileUnreadable = false;
};

// Reads config.ini into the settings with every default and the downloads-folder fallback,
// asking the chooser for a downloads folder when there is none. The default emulator
// folders are in programFolder (the program's own folder, with its trailing separator).
// A file that exists but could not be read is never saved over, so that the player's file
// survives a program that held it at the wrong moment.
[[nodiscard]] LoadResult LoadSettings(Settings& settings, std::wstring_view programFolder,
                                      const FolderChooser& chooser);

// Writes the five keys. False when the file could not be written; the old file then stays
// as it was and the values hold only until the program ends.
[[nodiscard]] bool SaveSettings(const Settings& settings);

// USERPROFILE + "\Downloads\", or "" when USERPROFILE is not set.
std::wstring DefaultDownloadsFolder();

}  // namespace orvane
