#pragma once
// The settings view's three folder buttons: ask for a folder, store it and save it. What
// follows a new folder (the watch, the window, telling the player) is the caller's.
#include "runtime/dialogs.h"
#include "settings/emulator_copies.h"
#include "settings/settings.h"

namespace orvane {

enum class FolderChange {
    Kept,      // cancelled, or the folder already set: nothing stored or saved
    Saved,     // stored and saved
    NotSaved,  // stored until the program ends; config.ini could not be written
};

// Letter case counts: a folder retyped in another case is taken as a change.
[[nodiscard]] FolderChange ChangeDownloadsFolder(Settings& settings, const FolderChooser& chooser);
[[nodiscard]] FolderChange ChangeEmulatorFolder(Settings& settings, EmulatorCopy copy,
                                                const FolderChooser& chooser);

}  // namespace orvane
