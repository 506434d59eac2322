#include "settings/settings.h"

#include <string>
#include <vector>

#include "runtime/dialogs.h"
#include "runtime/integer_text.h"
#include "runtime/path_text.h"
#include "runtime/preference_store.h"
#include "runtime/process_services.h"
#include "settings/emulator_copies.h"
#include "settings/path_helpers.h"

namespace orvane {

namespace {

// False when config.ini exists but could not be read.
bool ReadSettings(Settings& settings, std::wstring_view programFolder, const FolderChooser& chooser,
                  const DownloadsLookup& downloads) {
    const auto defaultFolder = [programFolder](const EmulatorCopyDetails& copy) {
        return WithTrailingBackslash(JoinPath(programFolder, copy.folderName));
    };

    const PreferenceFile file = ReadPreferenceFile(kSettingsFileName);
    if (file.state == PreferenceFileState::Read) {
        const auto stored = [&file](std::wstring_view key, std::wstring fallback) {
            return FindPreference(file.preferences, key).value_or(std::move(fallback));
        };
        settings.DownloadsFolder = stored(L"DownloadsFolder", L"");
        for (const EmulatorCopyDetails& copy : kEmulatorCopies)
            settings.*copy.folder = stored(copy.settingsKey, defaultFolder(copy));
        settings.OpenBrowserOnStart = ParseInteger(stored(L"OpenBrowserOnStart", L"1"));
        settings.CheckRom = ParseInteger(stored(L"CheckRom", L"1"));
    } else {
        settings.DownloadsFolder.clear();
        for (const EmulatorCopyDetails& copy : kEmulatorCopies)
            settings.*copy.folder = defaultFolder(copy);
        settings.OpenBrowserOnStart = 1;
        settings.CheckRom = 1;
    }

    const bool readable = file.state != PreferenceFileState::Unreadable;
    if (IsExistingFolder(settings.DownloadsFolder))
        return readable;

    settings.DownloadsFolder = DefaultDownloadsFolder(downloads);
    if (!IsExistingFolder(settings.DownloadsFolder)) {
        settings.DownloadsFolder = AskExistingFolder(chooser, kAskDownloadsPrompt, L"");
    }
    // Saved even after a cancelled dialog, so the file always reflects what was decided;
    // but a file that could not be read may hold the player's settings and is left alone.
    // A file that cannot be written is told of by the first save the player asks for.
    if (readable)
        (void)SaveSettings(settings);
    return readable;
}

}  // namespace

LoadResult LoadSettings(Settings& settings, std::wstring_view programFolder,
                        const FolderChooser& chooser, const DownloadsLookup& downloads) {
    LoadResult result;
    result.fileUnreadable = !ReadSettings(settings, programFolder, chooser, downloads);
    result.downloadsFolderUsable = IsExistingFolder(settings.DownloadsFolder);
    return result;
}

bool SaveSettings(const Settings& settings) {
    std::vector<Preference> preferences{{L"DownloadsFolder", settings.DownloadsFolder}};
    for (const EmulatorCopyDetails& copy : kEmulatorCopies)
        preferences.push_back({std::wstring(copy.settingsKey), settings.*copy.folder});
    preferences.push_back({L"OpenBrowserOnStart", FormatInteger(settings.OpenBrowserOnStart)});
    preferences.push_back({L"CheckRom", FormatInteger(settings.CheckRom)});
    return WritePreferenceFile(kSettingsFileName, preferences);
}

std::wstring DefaultDownloadsFolder(const DownloadsLookup& downloads) {
    // The known folder follows a player who moved it; the profile's is only a fallback.
    if (const std::wstring known = downloads ? downloads() : std::wstring(); !known.empty())
        return WithTrailingBackslash(known);
    const std::wstring profile = ReadEnvironment(L"USERPROFILE");
    if (profile.empty())
        return {};
    return WithTrailingBackslash(JoinPath(profile, L"Downloads"));
}

}  // namespace orvane
