#pragma once
// The settings view's three folder buttons: ask for a folder, store it, save, tell the user.
// What else follows a new folder (the watch, the window) is the caller's, handed in.
#include <functional>
#include <string>

#include "runtime/dialogs.h"
#include "settings/emulator_copies.h"
#include "settings/settings.h"

namespace orvane {

enum class FolderChange {
    Kept,      // cancelled, or the folder already set: nothing stored, saved or shown
    Saved,     // stored, saved and confirmed
    NotSaved,  // stored until the program ends; config.ini could not be written, as shown
};

// Runs once the new folder is stored and before the user is told, so that whatever follows
// the folder has done so by the time the message shows.
using FolderStored = std::function<void(const std::wstring& folder)>;

// Letter case counts: a folder retyped in another case is taken as a change.
[[nodiscard]] FolderChange ChangeDownloadsFolder(Settings& settings, const FolderChooser& chooser,
                                                 const FolderStored& stored);
[[nodiscard]] FolderChange ChangeEmulatorFolder(Settings& settings, EmulatorCopy copy,
                                                const FolderChooser& chooser);

}  // namespace orvane
