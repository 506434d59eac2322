#pragma once
// The thin layer between the launcher's logic and the Windows desktop: a window object that
// owns its native window, the controls it holds, and a queue of events with a blocking
// wait. The logic never sees window messages.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "app/event_queue.h"
#include "app/toolkit_ids.h"
#include "runtime/unique_handles.h"

namespace orvane {

// The window message with which the tray icon reports mouse actions.
inline constexpr UINT kTrayNotifyMessage = 12501;

// The class of the toolkit's windows, by which another program finds them.
inline constexpr wchar_t kToolkitWindowClass[] = L"OrvaneToolkitWindow";
// The message another program posts to a toolkit window to ask it to come forward; it
// arrives as an event of kind ComeForward.
[[nodiscard]] UINT ComeForwardMessage();

// Once before the first window is opened, and once after the last one is gone: the
// controls' font, the Tab keys and the window class.
void InitToolkit();
void ReleaseToolkit();

// A top-level window whose messages become events (WaitEvent). It owns its native window,
// which goes with the object and takes its controls with it.
class Window {
  public:
    explicit Window(WindowId id) : id_(id) {}
    ~Window();
    // The native window refers to the object: it stays where it is.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window with a caption, system menu and minimise button and the given inner
    // size, centred on the primary screen and shown at once. False when Windows refused it.
    [[nodiscard]] bool Open(int innerWidth, int innerHeight, std::wstring_view title);
    [[nodiscard]] HWND Handle() const { return handle_.get(); }
    void StartTimer(TimerId timer, unsigned milliseconds);
    void StopTimer(TimerId timer);
    // Show restores the window as it was: maximised, minimised or normal.
    void SetHidden(bool hide);
    // Runs when the notification area has been re-created (the shell broadcasts
    // "TaskbarCreated") and so has forgotten the window's tray icon; an empty function
    // removes it.
    void OnTaskbarCreated(std::function<void()> handler) { taskbarCreated_ = std::move(handler); }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WindowId id_;
    UniqueWindow handle_;
    std::function<void()> taskbarCreated_;
};

// A control in a window. The window owns it and destroys it with itself; this object only
// names it and is used while the window lives. Its identifier is its window identifier,
// which tools that drive the window read.
class Control {
  public:
    Control() = default;
    explicit Control(HWND handle) : handle_(handle) {}

    [[nodiscard]] HWND Handle() const { return handle_; }
    void SetHidden(bool hide) const;
    void SetText(std::wstring_view text) const;  // queues no event

  private:
    HWND handle_ = nullptr;
};

class CheckBox : public Control {
  public:
    using Control::Control;
    void SetChecked(bool checked) const;  // queues no event
    [[nodiscard]] bool IsChecked() const;
};

// Controls in the window, in Tab order of creation; an empty control when Windows refused.
Control NewLabel(const Window& window, ControlId id, int x, int y, int width, int height,
                 std::wstring_view text);
Control NewButton(const Window& window, ControlId id, int x, int y, int width, int height,
                  std::wstring_view text);
CheckBox NewCheckBox(const Window& window, ControlId id, int x, int y, int width, int height,
                     std::wstring_view text);

// The next event; an event of kind None when a window message was handled that caused none.
// Waits on the window messages and on the handles given (at most kMostWaitHandles): one that
// is signalled gives an event of kind Signalled with its index as source. Messages waiting
// are handled first, so a handle that stays signalled cannot hold them up.
inline constexpr std::size_t kMostWaitHandles = MAXIMUM_WAIT_OBJECTS - 1;
[[nodiscard]] Event WaitEvent(std::span<const HANDLE> handles = {});

}  // namespace orvane
