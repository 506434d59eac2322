#pragma once
// The program icon and the tray icon.
#include <windows.h>

namespace orvane {

// Icon resource 1 at 16 x 16, else the first icon in the program file, else nullptr.
HICON LoadProgramIcon();

// Adds tray icon 0 to the main window with the program icon and the window title as tooltip.
void AddLauncherTrayIcon();

}  // namespace orvane
