#include "settings/settings.h"

#include "runtime/integer_text.h"
#include "runtime/preference_store.h"
#include "runtime/process_services.h"
#include "settings/path_helpers.h"

namespace orvane {

Settings TheSettings;
std::wstring ProgramFolder;

LoadResult LoadSettings() {
    LoadResult result;
    result.fileUnreadable = !ReadSettings();
    result.downloadsFolderUsable = IsExistingFolder(TheSettings.DownloadsFolder);
    return result;
}

bool ReadSettings() {
    const std::wstring p1Default = WithTrailingBackslash(ProgramFolder + L"mednafen_p1");
    const std::wstring p2Default = WithTrailingBackslash(ProgramFolder + L"mednafen_p2");

    const OpenResult opened = OpenExisting(kSettingsFileName);
    if (opened == OpenResult::Opened) {
        TheSettings.DownloadsFolder = GetString(L"DownloadsFolder", L"");
        TheSettings.P1Folder = GetString(L"P1Folder", p1Default);
        TheSettings.P2Folder = GetString(L"P2Folder", p2Default);
        TheSettings.OpenBrowserOnStart = ParseInteger(GetString(L"OpenBrowserOnStart", L"1"));
        TheSettings.CheckRom = ParseInteger(GetString(L"CheckRom", L"1"));
        CloseCurrent();
    } else {
        TheSettings.P1Folder = p1Default;
        TheSettings.P2Folder = p2Default;
        TheSettings.OpenBrowserOnStart = 1;
        TheSettings.CheckRom = 1;
    }

    const bool readable = opened != OpenResult::Unreadable;
    if (IsExistingFolder(TheSettings.DownloadsFolder))
        return readable;

    TheSettings.DownloadsFolder = DefaultDownloadsFolder();
    if (!IsExistingFolder(TheSettings.DownloadsFolder)) {
        TheSettings.DownloadsFolder = AskExistingFolder(kAskDownloadsPrompt, L"");
    }
    // Saved even after a cancelled dialog, so the file always reflects what was decided;
    // but a file that could not be read may hold the player's settings and is left alone.
    if (readable)
        SaveSettings();
    return readable;
}

bool SaveSettings() {
    if (!CreateNew(kSettingsFileName))
        return false;
    PutString(L"DownloadsFolder", TheSettings.DownloadsFolder);
    PutString(L"P1Folder", TheSettings.P1Folder);
    PutString(L"P2Folder", TheSettings.P2Folder);
    PutString(L"OpenBrowserOnStart", FormatInteger(TheSettings.OpenBrowserOnStart));
    PutString(L"CheckRom", FormatInteger(TheSettings.CheckRom));
    return CloseCurrent();
}

std::wstring DefaultDownloadsFolder() {
    const std::wstring profile = ReadEnvironment(L"USERPROFILE");
    if (profile.empty())
        return {};
    return WithTrailingBackslash(profile + L"\\Downloads");
}

}  // namespace orvane
