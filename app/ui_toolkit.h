#pragma once
// The thin layer between the launcher's logic and the Windows desktop: one numbered
// window with numbered controls, window timers, a numbered tray icon, and a queue of
// events with a blocking wait. The logic never sees window messages.
#include <windows.h>

#include <string_view>

namespace orvane {

// Event kinds returned by WaitEvent.
inline constexpr int ControlEvent = 13100;  // source: control number; detail: notification code
inline constexpr int TrayEvent = 13102;     // source: tray icon number; detail: kTray*
inline constexpr int TimerEvent = 13110;    // source: timer number
inline constexpr int CloseEvent = 13116;    // source: window number

// TrayEvent details.
inline constexpr int kTrayLeftDown = 0;
inline constexpr int kTrayRightDown = 1;
inline constexpr int kTrayLeftDoubleClick = 2;
inline constexpr int kTrayRightDoubleClick = 3;

// The window message with which the tray icon reports mouse actions.
inline constexpr UINT kTrayNotifyMessage = 12501;

// NewWindow options.
inline constexpr unsigned kWindowCaption = 1;      // caption with system menu
inline constexpr unsigned kWindowMinimizeBox = 2;  // minimise button
inline constexpr unsigned kCenterOnScreen = 4;     // centred on the primary screen

// Once before the first call of the layer, and once at the end.
void InitToolkit();
void ReleaseToolkit();

// Opens a window with the given inner size, shown at once, and makes it the parent of
// the controls created next. Returns its native handle or nullptr.
HWND NewWindow(int number, int x, int y, int innerWidth, int innerHeight, std::wstring_view title,
               unsigned options);
void StartWindowTimer(int window, int timer, unsigned milliseconds);
HWND WindowHandle(int window);
// Show restores the window as it was: maximised, minimised or normal.
void SetWindowHidden(int window, bool hide);

// Returns the next event's kind, or a window message number that the caller ignores.
int WaitEvent();
int EventSource();
int EventDetail();

HWND NewLabel(int number, int x, int y, int width, int height, std::wstring_view text);
HWND NewButton(int number, int x, int y, int width, int height, std::wstring_view text);
HWND NewCheckBox(int number, int x, int y, int width, int height, std::wstring_view text);
void SetControlState(int number, int state);  // check box: non-zero ticks it
int ControlState(int number);                 // check box: 1 ticked, 0 not
void SetControlHidden(int number, bool hide);
void SetControlText(int number, std::wstring_view text);
bool ControlExists(int number);

// The tray icon is added again, with its image and tooltip, when the notification area
// is re-created (the shell broadcasts "TaskbarCreated").
bool AddTrayIcon(int number, HWND window, HANDLE image);
void SetTrayTooltip(int number, std::wstring_view text);  // the first 63 characters
void RemoveTrayIcon(int number);

}  // namespace orvane
