#include "app/ui_toolkit.h"

#include "app/event_queue.h"
#include "app/message_font.h"
#include "app/tab_navigation.h"
#include "runtime/unique_handles.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

constexpr const wchar_t* kWindowClass = kToolkitWindowClass;

// Command identifiers of the Tab / Shift+Tab accelerators.
constexpr WORD kTabNextCommand = 0x7E01;
constexpr WORD kTabPreviousCommand = 0x7E02;

struct AcceleratorTraits {
    using Handle = HACCEL;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::DestroyAcceleratorTable(h); }
};
using UniqueAccelerators = UniqueHandle<AcceleratorTraits>;

// What every window of the program shares.
struct Toolkit {
    bool initialised = false;
    UniqueGdiObject messageFont;
    HFONT font = nullptr;  // the message font, or the stock font that nobody deletes
    UniqueAccelerators tabKeys;
    ATOM windowClass = 0;  // registered at the first window
    UINT taskbarCreated = 0;
    UINT comeForward = 0;
};

Toolkit& State() {
    static Toolkit toolkit;
    return toolkit;
}

HINSTANCE ProgramInstance() {
    return GetModuleHandleW(nullptr);
}

bool IsToolkitWindow(HWND window) {
    return window && State().windowClass != 0 &&
           GetClassLongPtrW(window, GCW_ATOM) == static_cast<ULONG_PTR>(State().windowClass);
}

// The window's controls in tab order, which for children is their creation order.
std::vector<HWND> ChildrenOf(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

void MoveTabFocus(HWND window, bool backward) {
    const std::vector<HWND> children = ChildrenOf(window);
    const HWND focus = GetFocus();
    std::vector<bool> eligible;
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const HWND child = children[i];
        const bool tabStop = (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) != 0;
        eligible.push_back(tabStop && IsWindowVisible(child) && IsWindowEnabled(child));
        if (focus && (child == focus || IsChild(child, focus)))
            current = i;
    }
    if (const std::optional<std::size_t> next = NextTabStop(eligible, current, backward))
        SetFocus(children[*next]);
}

std::optional<TrayAction> TrayActionOf(LPARAM mouseMessage) {
    switch (static_cast<UINT>(mouseMessage)) {
        case WM_LBUTTONDOWN:
            return TrayAction::LeftDown;
        case WM_RBUTTONDOWN:
            return TrayAction::RightDown;
        case WM_LBUTTONDBLCLK:
            return TrayAction::LeftDoubleClick;
        case WM_RBUTTONDBLCLK:
            return TrayAction::RightDoubleClick;
        default:
            return std::nullopt;
    }
}

bool RegisterWindowClass(WNDPROC procedure) {
    Toolkit& toolkit = State();
    if (toolkit.windowClass != 0)
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ProgramInstance();
    // A shared icon from the resources: the system owns it, nobody destroys it.
    windowClass.hIcon = LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    toolkit.windowClass = RegisterClassExW(&windowClass);
    return toolkit.windowClass != 0;
}

void CenterOnPrimaryScreen(HWND window) {
    RECT outer{};
    if (!GetWindowRect(window, &outer))
        return;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int x = (screenWidth - std::min<int>(outer.right - outer.left, screenWidth)) / 2;
    const int y = (screenHeight - std::min<int>(outer.bottom - outer.top, screenHeight)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND NewControl(const Window& window, ControlId id, const wchar_t* className, DWORD style, int x,
                int y, int width, int height, std::wstring_view text) {
    if (!window.Handle())
        return nullptr;
    const std::wstring caption(text);
    const HWND control = CreateWindowExW(
        0, className, caption.c_str(), style, x, y, width, height, window.Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NumberOf(id))), ProgramInstance(), nullptr);
    if (control)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(State().font), TRUE);
    return control;
}

// Hands one message to the Tab keys or to its window procedure, as a message loop does; the
// event it caused, if any.
Event Deliver(MSG& message) {
    const HWND active = GetActiveWindow();
    const HACCEL keys = IsToolkitWindow(active) ? State().tabKeys.get() : nullptr;
    if (!keys || !TranslateAcceleratorW(active, keys, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The message, if it caused an event, queued it: the next call hands it out.
    return ThreadEventQueue().Pop().value_or(Event{});
}

}  // namespace

UINT ComeForwardMessage() {
    return RegisterWindowMessageW(L"OrvanePvPLauncher.ComeForward");
}

void InitToolkit() {
    Toolkit& toolkit = State();
    if (toolkit.initialised)
        return;
    toolkit.initialised = true;

    INITCOMMONCONTROLSEX commonControls{};
    commonControls.dwSize = sizeof(commonControls);
    commonControls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&commonControls);

    toolkit.messageFont = CreateMessageFont();
    toolkit.font = toolkit.messageFont ? static_cast<HFONT>(toolkit.messageFont.get())
                                       : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    ACCEL keys[] = {
        {FVIRTKEY, VK_TAB, kTabNextCommand},
        {FVIRTKEY | FSHIFT, VK_TAB, kTabPreviousCommand},
    };
    toolkit.tabKeys.reset(CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys))));

    toolkit.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    toolkit.comeForward = ComeForwardMessage();
    ThreadEventQueue().Clear();
}

void ReleaseToolkit() {
    Toolkit& toolkit = State();
    if (!toolkit.initialised)
        return;
    if (toolkit.windowClass != 0)
        UnregisterClassW(kWindowClass, ProgramInstance());
    toolkit.windowClass = 0;
    toolkit.tabKeys.reset();
    toolkit.font = nullptr;
    toolkit.messageFont.reset();
    toolkit.taskbarCreated = 0;
    toolkit.comeForward = 0;
    ThreadEventQueue().Clear();
    toolkit.initialised = false;
}

// Turns the messages the logic cares about into queued events; everything else is the
// system's business.
LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    EventQueue& queue = ThreadEventQueue();
    const int number = NumberOf(self->id_);
    if (message == State().taskbarCreated && message != 0) {
        if (self->taskbarCreated_)
            self->taskbarCreated_();
        return 0;
    }
    if (message == State().comeForward && message != 0) {
        queue.Push({EventKind::ComeForward, number, number, 0});
        return 0;
    }
    switch (message) {
        case WM_COMMAND:
            if (lParam != 0) {
                const auto control =
                    static_cast<int>(GetWindowLongPtrW(reinterpret_cast<HWND>(lParam), GWLP_ID));
                queue.Push({EventKind::Control, control, number, HIWORD(wParam)});
                return 0;
            }
            if (HIWORD(wParam) == 1 &&
                (LOWORD(wParam) == kTabNextCommand || LOWORD(wParam) == kTabPreviousCommand)) {
                MoveTabFocus(window, LOWORD(wParam) == kTabPreviousCommand);
                return 0;
            }
            break;
        case WM_TIMER:
            queue.Push({EventKind::Timer, static_cast<int>(wParam), number, 0});
            return 0;
        case WM_CLOSE:
            queue.Push({EventKind::Close, number, number, 0});
            return 0;
        case kTrayNotifyMessage:
            if (const std::optional<TrayAction> action = TrayActionOf(lParam)) {
                queue.Push(
                    {EventKind::Tray, static_cast<int>(wParam), number, static_cast<int>(*action)});
            }
            // A notice sent from the shell is handled inside GetMessageW without ending
            // it; the posted message lets the waiting thread return and take the event.
            PostMessageW(window, WM_NULL, 0, 0);
            return 0;
        case WM_NCDESTROY:
            // Whoever destroyed it, the object must never use the handle again.
            (void)self->handle_.release();
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

Window::~Window() {
    // Destroyed while the object is still whole for the messages that destroying sends.
    handle_.reset();
}

bool Window::Open(int innerWidth, int innerHeight, std::wstring_view title) {
    handle_.reset();
    if (!RegisterWindowClass(Procedure))
        return false;

    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, innerWidth, innerHeight};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);

    const std::wstring caption(title);
    const HWND window =
        CreateWindowExW(0, kWindowClass, caption.c_str(), kStyle, 0, 0, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, ProgramInstance(), this);
    if (!window)
        return false;
    handle_.reset(window);

    CenterOnPrimaryScreen(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return true;
}

void Window::StartTimer(TimerId timer, unsigned milliseconds) {
    if (handle_)
        SetTimer(handle_.get(), NumberOf(timer), milliseconds, nullptr);
}

void Window::StopTimer(TimerId timer) {
    if (handle_)
        KillTimer(handle_.get(), NumberOf(timer));
}

void Window::SetHidden(bool hide) {
    const HWND handle = handle_.get();
    if (!handle)
        return;
    if (hide) {
        if (const HWND owner = GetWindow(handle, GW_OWNER))
            SetActiveWindow(owner);
        ShowWindow(handle, SW_HIDE);
        return;
    }
    // A hidden window keeps its minimised or maximised state; SW_SHOWNORMAL would undo it.
    if (IsZoomed(handle)) {
        ShowWindow(handle, SW_MAXIMIZE);
    } else if (IsIconic(handle)) {
        ShowWindow(handle, SW_SHOWMINIMIZED);
    } else {
        ShowWindow(handle, SW_SHOWNORMAL);
    }
}

Event WaitEvent(std::span<const HANDLE> handles) {
    EventQueue& queue = ThreadEventQueue();
    if (std::optional<Event> event = queue.Pop())
        return *event;
    const auto count = static_cast<DWORD>(std::min(handles.size(), kMostWaitHandles));
    MSG message{};
    for (;;) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            return Deliver(message);
        // A message sent from another thread was handled inside the peek and may have queued
        // an event.
        if (std::optional<Event> event = queue.Pop())
            return *event;
        // Returns at once while input waits, even input that an earlier peek has seen.
        const DWORD woken = MsgWaitForMultipleObjectsEx(count, handles.data(), INFINITE,
                                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken < WAIT_OBJECT_0 + count)
            return Event{EventKind::Signalled, static_cast<int>(woken - WAIT_OBJECT_0), 0, 0};
        if (woken >= WAIT_ABANDONED_0 && woken < WAIT_ABANDONED_0 + count)
            return Event{EventKind::Signalled, static_cast<int>(woken - WAIT_ABANDONED_0), 0, 0};
        if (woken == WAIT_FAILED) {
            // A handle that cannot be waited on: wait for a message alone rather than spin.
            return GetMessageW(&message, nullptr, 0, 0) == -1 ? Event{} : Deliver(message);
        }
    }
}

Control NewLabel(const Window& window, ControlId id, int x, int y, int width, int height,
                 std::wstring_view text) {
    return Control(NewControl(window, id, L"Static",
                              WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX | SS_LEFT, x, y, width,
                              height, text));
}

Control NewButton(const Window& window, ControlId id, int x, int y, int width, int height,
                  std::wstring_view text) {
    return Control(NewControl(window, id, L"Button",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, x, y,
                              width, height, text));
}

CheckBox NewCheckBox(const Window& window, ControlId id, int x, int y, int width, int height,
                     std::wstring_view text) {
    return CheckBox(NewControl(window, id, L"Button",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, x,
                               y, width, height, text));
}

void Control::SetHidden(bool hide) const {
    if (handle_)
        ShowWindow(handle_, hide ? SW_HIDE : SW_SHOW);
}

void Control::SetText(std::wstring_view text) const {
    if (!handle_)
        return;
    const std::wstring caption(text);
    SuppressEvents quiet(ThreadEventQueue());
    SetWindowTextW(handle_, caption.c_str());
}

void CheckBox::SetChecked(bool checked) const {
    if (!Handle())
        return;
    SuppressEvents quiet(ThreadEventQueue());
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::IsChecked() const {
    return Handle() && SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace orvane
