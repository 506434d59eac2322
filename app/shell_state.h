#pragma once
// State of the application shell: owned by the run, passed to what reads or changes it.
#include "app/toolkit_ids.h"
#include "lobby/downloads_watcher.h"

namespace orvane {

struct ShellState {
    bool WindowHidden = false;  // the program hid the window through the tray
};

inline constexpr wchar_t kWindowTitle[] = L"Orvane PvP Launcher";

}  // namespace orvane
