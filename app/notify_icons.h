#pragma once
// The tray icon records behind AddTrayIcon, SetTrayTooltip and RemoveTrayIcon.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/toolkit_ids.h"

namespace orvane {

// The longest tooltip the tray icon shows, in UTF-16 units.
inline constexpr std::size_t kTrayTooltipLength = 63;

// The tooltip as the tray icon shows it: the first 63 units of the text. A surrogate pair
// that the cut would split is left out whole rather than leaving half a character.
std::wstring CutTrayTooltip(std::wstring_view text);

// Adds the icon, reporting to the window. The tray icon is added again, with its image and
// tooltip, when the notification area is re-created (the shell broadcasts "TaskbarCreated").
bool AddTrayIcon(TrayIconId icon, HWND window, HANDLE image);
void SetTrayTooltip(TrayIconId icon, std::wstring_view text);  // the first 63 characters
void RemoveTrayIcon(TrayIconId icon);

// Adds every recorded icon again, with its image and tooltip: the notification area
// forgets all icons when it is re-created.
void AddTrayIconsAgain();

// Removes every icon that is still recorded (the end of the program).
void RemoveAllTrayIcons();

}  // namespace orvane
