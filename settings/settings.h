#pragma once
// The launcher's five user settings and their file, config.ini in the current folder.
#include <cstdint>
#include <string>

namespace orvane {

struct Settings {
    std::wstring DownloadsFolder;
    std::wstring P1Folder;
    std::wstring P2Folder;
    std::int64_t OpenBrowserOnStart = 1;  // flags: non-zero is on
    std::int64_t CheckRom = 1;
};

// The one settings record of the program, shared by every subsystem.
extern Settings TheSettings;

// The program's own folder with its trailing separator; the base of the default
// emulator folders. Set once at start-up.
extern std::wstring ProgramFolder;

inline constexpr wchar_t kSettingsFileName[] = L"config.ini";
inline constexpr wchar_t kAskDownloadsPrompt[] = L"Выберите папку загрузок браузера:";

struct LoadResult {
    bool downloadsFolderUsable = false;  // DownloadsFolder names an existing folder
    // config.ini exists but could not be read: the start values hold for this run and the
    // file was left as it is.
    bool fileUnreadable = false;
};

// Reads the settings with every default and the downloads-folder fallback.
LoadResult LoadSettings();
// False when config.ini exists but could not be read; nothing is saved then, so that the
// player's file survives a program that held it at the wrong moment.
bool ReadSettings();

// Writes the five keys. False when the file could not be written; the old file then stays
// as it was. Most callers go on regardless: the values hold until the program ends.
bool SaveSettings();

// USERPROFILE + "\Downloads\", or "" when USERPROFILE is not set.
std::wstring DefaultDownloadsFolder();

}  // namespace orvane
