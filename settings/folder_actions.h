#pragma once
// The settings view's three folder buttons.
#include "lobby/downloads_watcher.h"
#include "settings/emulator_copies.h"

namespace orvane {

// The watcher starts afresh on the new folder.
void ChangeDownloadsFolder(DownloadsWatcher& watcher);
void ChangeEmulatorFolder(EmulatorCopy copy);
void ChangeP1Folder();
void ChangeP2Folder();

}  // namespace orvane
