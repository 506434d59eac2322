#pragma once
// The program icon and the tray icon.
#include <windows.h>

#include "runtime/unique_handles.h"

namespace orvane {

// Icon resource 1 at 16 x 16, else the first icon in the program file, else none.
[[nodiscard]] UniqueIcon LoadProgramIcon();

// Adds the launcher's tray icon to the main window with the program icon and the window
// title as tooltip. Returns the program icon, which must outlive the tray icon; it is empty
// when the system's shared application icon stands in.
[[nodiscard]] UniqueIcon AddLauncherTrayIcon(HWND window);

}  // namespace orvane
