#include "settings/folder_actions.h"

#include <string>
#include <string_view>

#include "runtime/dialogs.h"
#include "settings/emulator_copies.h"
#include "settings/path_helpers.h"
#include "settings/settings.h"

namespace orvane {

namespace {

// Asks for a new folder for the field, starting at the current one; an existing folder
// other than the current one is stored and saved, then the user is told: the confirmation
// after a save, the save failure (the same message as the Save button's) otherwise.
FolderChange ChangeFolder(Settings& settings, std::wstring Settings::*field,
                          std::wstring_view prompt, std::wstring_view confirmation,
                          const FolderChooser& chooser, const FolderStored& stored) {
    std::wstring& folder = settings.*field;
    std::wstring chosen = AskExistingFolder(chooser, prompt, folder);
    if (chosen.empty() || chosen == folder)
        return FolderChange::Kept;
    folder = std::move(chosen);
    const bool saved = SaveSettings(settings);
    if (stored)
        stored(folder);
    if (!saved) {
        ShowSaveFailure();
        return FolderChange::NotSaved;
    }
    ShowMessage(L"Инфо", std::wstring(confirmation) + folder, kMessageInformation);
    return FolderChange::Saved;
}

}  // namespace

FolderChange ChangeDownloadsFolder(Settings& settings, const FolderChooser& chooser,
                                   const FolderStored& stored) {
    return ChangeFolder(settings, &Settings::DownloadsFolder, kAskDownloadsPrompt,
                        L"Папка загрузок изменена на:\n", chooser, stored);
}

FolderChange ChangeEmulatorFolder(Settings& settings, EmulatorCopy copy,
                                  const FolderChooser& chooser) {
    const EmulatorCopyDetails& details = DetailsOf(copy);
    return ChangeFolder(settings, details.folder, details.folderPrompt, details.folderChanged,
                        chooser, {});
}

}  // namespace orvane
