#pragma once
// Drives windows from outside, as another program would: finds a process's top-level
// windows, reads and answers message boxes and the folder dialog, reads and clicks
// controls. Works on another process and, from a second thread, on this one.
#include <windows.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace orvane::test {

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);

// A visible top-level window of the process (0: any process) with that class ("" any)
// and title ("" any), waiting up to timeoutMs for it to appear; nullptr if none.
HWND WaitForTopWindow(DWORD processId, std::wstring_view className, std::wstring_view title,
                      int timeoutMs = 10000);

struct MessageBoxInfo {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring title;
    std::wstring text;
    int icon = 0;          // 16 error, 64 information, 0 unknown (read from the icon control)
    bool topmost = false;  // above every window that is not topmost (WS_EX_TOPMOST)
};

// A message box (dialog class "#32770" with the static text control 0xFFFF) of the process.
std::optional<MessageBoxInfo> WaitForMessageBox(DWORD processId, int timeoutMs = 10000);
void PressOk(HWND dialog);      // WM_COMMAND IDOK, posted
void PressCancel(HWND dialog);  // WM_COMMAND IDCANCEL, posted

struct FolderDialogInfo {
    HWND window = nullptr;
    std::wstring prompt;  // the text shown above the folder tree
};

// The folder-browse dialog of the process.
std::optional<FolderDialogInfo> WaitForFolderDialog(DWORD processId, int timeoutMs = 10000);
// Selects the path in the dialog, types it into its edit box and presses OK. False, with
// the dialog cancelled, when the dialog would not take the selection within 3 s: then the
// dialog is opened again, up to kFolderDialogTries times in all.
bool AnswerFolderDialog(HWND dialog, std::wstring_view path);
inline constexpr int kFolderDialogTries = 4;

HWND ControlOf(HWND window, int id);
// The same for an identifier of the program's own, an enumeration with the number.
template <typename Id>
requires std::is_enum_v<Id> HWND ControlOf(HWND window, Id id) {
    return ControlOf(window, static_cast<int>(id));
}
bool IsShown(HWND control);     // IsWindowVisible
void Click(HWND control);       // BM_CLICK, posted so a modal box it opens cannot block us
int CheckState(HWND checkBox);  // BM_GETCHECK
SIZE ClientSize(HWND window);
RECT OuterRect(HWND window);
void PostTrayNotification(HWND window, UINT iconId, UINT mouseMessage);
// Whether the notification area holds the icon: changing nothing about it succeeds only
// while it exists.
bool TrayIconExists(HWND window, UINT iconId);
void PostClose(HWND window);  // WM_CLOSE
// Returns once the window's thread has handled what was posted to it before (or is showing
// a box from it).
bool WaitUntilHandled(HWND window);
// Posts a tick of the window's timer and waits until it is handled: what the tick saw is
// then known, without waiting for a real one.
bool PostTimerAndWait(HWND window, UINT_PTR timerId);

// Answers every message box that this process shows, from a thread of its own: records
// what it showed and presses OK. For in-process tests of code that calls ShowMessage.
class MessageBoxAnswerer {
  public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    std::vector<MessageBoxInfo> Seen() const;

  private:
    void Run();
    mutable std::mutex mutex_;
    std::vector<MessageBoxInfo> seen_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace orvane::test
