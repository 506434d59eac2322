#pragma once
// State of the application shell: owned by the run, passed to what reads or changes it.
#include "app/toolkit_ids.h"

namespace orvane {

struct ShellState {
    bool WindowHidden = false;  // the program hid the window through the tray
};

inline constexpr unsigned kScanIntervalMs = 2000;
inline constexpr wchar_t kWindowTitle[] = L"Orvane PvP Launcher";

}  // namespace orvane
