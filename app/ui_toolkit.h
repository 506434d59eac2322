#pragma once
// The thin layer between the launcher's logic and the Windows desktop: a window with
// controls, window timers and a tray icon, each known by its identifier, and a queue of
// events with a blocking wait. The logic never sees window messages.
#include <windows.h>

#include <string_view>

#include "app/event_queue.h"
#include "app/toolkit_ids.h"

namespace orvane {

// The window message with which the tray icon reports mouse actions.
inline constexpr UINT kTrayNotifyMessage = 12501;

// The class of the toolkit's windows, by which another program finds them.
inline constexpr wchar_t kToolkitWindowClass[] = L"OrvaneToolkitWindow";
// The message another program posts to a toolkit window to ask it to come forward; it
// arrives as an event of kind ComeForward.
[[nodiscard]] UINT ComeForwardMessage();

// NewWindow options (a bit set).
inline constexpr unsigned kWindowCaption = 1;      // caption with system menu
inline constexpr unsigned kWindowMinimizeBox = 2;  // minimise button
inline constexpr unsigned kCenterOnScreen = 4;     // centred on the primary screen

// Once before the first call of the layer, and once at the end.
void InitToolkit();
void ReleaseToolkit();

// Opens a window with the given inner size, shown at once, and makes it the parent of
// the controls created next. Returns its native handle or nullptr.
HWND NewWindow(WindowId window, int x, int y, int innerWidth, int innerHeight,
               std::wstring_view title, unsigned options);
void StartWindowTimer(WindowId window, TimerId timer, unsigned milliseconds);
[[nodiscard]] HWND WindowHandle(WindowId window);
// Show restores the window as it was: maximised, minimised or normal.
void SetWindowHidden(WindowId window, bool hide);

// The next event; an event of kind None when a window message was handled that caused none.
[[nodiscard]] Event WaitEvent();

HWND NewLabel(ControlId control, int x, int y, int width, int height, std::wstring_view text);
HWND NewButton(ControlId control, int x, int y, int width, int height, std::wstring_view text);
HWND NewCheckBox(ControlId control, int x, int y, int width, int height, std::wstring_view text);
void SetChecked(ControlId checkBox, bool checked);
[[nodiscard]] bool IsChecked(ControlId checkBox);  // false for anything but a ticked box
void SetControlHidden(ControlId control, bool hide);
void SetControlText(ControlId control, std::wstring_view text);
[[nodiscard]] bool ControlExists(ControlId control);

// The tray icon is added again, with its image and tooltip, when the notification area
// is re-created (the shell broadcasts "TaskbarCreated").
bool AddTrayIcon(TrayIconId icon, HWND window, HANDLE image);
void SetTrayTooltip(TrayIconId icon, std::wstring_view text);  // the first 63 characters
void RemoveTrayIcon(TrayIconId icon);

}  // namespace orvane
