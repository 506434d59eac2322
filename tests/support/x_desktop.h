#pragma once
// What the X server and its window manager know of Wine's windows, read from the Linux side
// with xprop: the order in which the window manager stacks the windows and the states it
// gives them. Under Wine only; elsewhere every answer is empty.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

using XWindow = unsigned long;

// The X window that shows the Windows window, or nothing (another platform, not mapped yet).
std::optional<XWindow> XWindowOf(HWND window);

// The windows the window manager manages, bottom to top (_NET_CLIENT_LIST_STACKING of the
// root window); empty without a window manager.
std::vector<XWindow> StackingOrder();

// The window manager's states of the window (_NET_WM_STATE), e.g. "_NET_WM_STATE_ABOVE".
std::vector<std::string> WindowStates(XWindow window);

}  // namespace orvane::test
