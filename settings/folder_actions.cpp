#include "settings/folder_actions.h"

#include <string>
#include <string_view>

#include "settings/path_helpers.h"

namespace orvane {

namespace {

// Asks for a new folder for the field, starting at the current one; an existing folder
// other than the current one is stored and saved.
FolderChange ChangeFolder(Settings& settings, std::wstring Settings::*field,
                          std::wstring_view prompt, const FolderChooser& chooser) {
    std::wstring& folder = settings.*field;
    std::wstring chosen = AskExistingFolder(chooser, prompt, folder);
    if (chosen.empty() || chosen == folder)
        return FolderChange::Kept;
    folder = std::move(chosen);
    return SaveSettings(settings) ? FolderChange::Saved : FolderChange::NotSaved;
}

}  // namespace

FolderChange ChangeDownloadsFolder(Settings& settings, const FolderChooser& chooser) {
    return ChangeFolder(settings, &Settings::DownloadsFolder, kAskDownloadsPrompt, chooser);
}

FolderChange ChangeEmulatorFolder(Settings& settings, EmulatorCopy copy,
                                  const FolderChooser& chooser) {
    const EmulatorCopyDetails& details = DetailsOf(copy);
    return ChangeFolder(settings, details.folder, details.folderPrompt, chooser);
}

}  // namespace orvane
