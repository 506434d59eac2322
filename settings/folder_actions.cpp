#include "settings/folder_actions.h"

#include <string>
#include <string_view>

#include "app/main_window.h"
#include "lobby/downloads_watcher.h"
#include "runtime/dialogs.h"
#include "settings/emulator_copies.h"
#include "settings/path_helpers.h"
#include "settings/settings.h"

namespace orvane {

namespace {

constexpr wchar_t kInfoTitle[] = L"Инфо";

// Asks for a new folder for the field, starting at the current one. True when an existing
// folder other than the current one was chosen; it is then stored and saved. Letter case
// counts, so a folder retyped in another case is taken as a change.
bool AskAndStoreFolder(std::wstring& field, std::wstring_view prompt) {
    std::wstring chosen = AskExistingFolder(prompt, field);
    if (chosen.empty() || chosen == field)
        return false;
    field = std::move(chosen);
    SaveSettings();
    return true;
}

void ConfirmFolder(std::wstring_view text, const std::wstring& folder) {
    ShowMessage(kInfoTitle, std::wstring(text) + folder, kMessageInformation);
}

}  // namespace

void ChangeDownloadsFolder(DownloadsWatcher& watcher) {
    if (!AskAndStoreFolder(TheSettings.DownloadsFolder, kAskDownloadsPrompt))
        return;
    // Files already lying in the new folder are taken as seen; only later ones are dispatched.
    watcher.Snapshot(TheSettings.DownloadsFolder);
    UpdateInfoLabel();
    ConfirmFolder(L"Папка загрузок изменена на:\n", TheSettings.DownloadsFolder);
}

void ChangeEmulatorFolder(EmulatorCopy copy) {
    const EmulatorCopyDetails& details = DetailsOf(copy);
    std::wstring& folder = FolderOf(TheSettings, copy);
    if (!AskAndStoreFolder(folder, details.folderPrompt))
        return;
    ConfirmFolder(details.folderChanged, folder);
}

void ChangeP1Folder() {
    ChangeEmulatorFolder(EmulatorCopy::P1);
}

void ChangeP2Folder() {
    ChangeEmulatorFolder(EmulatorCopy::P2);
}

}  // namespace orvane
