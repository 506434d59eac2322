#include "app/ui_toolkit.h"

#include "app/event_queue.h"
#include "app/message_font.h"
#include "app/notify_icons.h"
#include "app/tab_navigation.h"
#include "runtime/unique_handles.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <map>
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

enum class ControlKind { Label, Button, CheckBox };

struct ControlRecord {
    HWND handle = nullptr;  // owned by its parent window, destroyed with it
    HWND parent = nullptr;
    ControlKind kind = ControlKind::Label;
};

struct Toolkit {
    bool initialised = false;
    UniqueGdiObject messageFont;
    HFONT font = nullptr;  // the message font, or the stock font that nobody deletes
    UniqueAccelerators tabKeys;
    bool windowClassRegistered = false;
    UINT taskbarCreated = 0;
    UINT comeForward = 0;
    std::map<WindowId, UniqueWindow> windows;
    std::map<ControlId, ControlRecord> controls;
    HWND lastWindow = nullptr;  // the parent of the controls created next

    // Windows still open at exit are destroyed while the records can still be looked up.
    ~Toolkit() {
        for (auto& entry : windows)
            entry.second.reset();
    }
};

Toolkit& State() {
    static Toolkit toolkit;
    return toolkit;
}

HINSTANCE ProgramInstance() {
    return GetModuleHandleW(nullptr);
}

UniqueWindow* FindWindowRecord(HWND handle) {
    for (auto& [id, record] : State().windows) {
        if (record.get() == handle)
            return &record;
    }
    return nullptr;
}

ControlRecord* FindControl(ControlId id) {
    const auto found = State().controls.find(id);
    return found == State().controls.end() ? nullptr : &found->second;
}

int WindowNumberOf(HWND window) {
    return static_cast<int>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
    int current = -1;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const HWND child = children[i];
        const bool tabStop = (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) != 0;
        eligible.push_back(tabStop && IsWindowVisible(child) && IsWindowEnabled(child));
        if (focus && (child == focus || IsChild(child, focus)))
            current = static_cast<int>(i);
    }
    const int next = NextTabStop(eligible, current, backward);
    if (next >= 0)
        SetFocus(children[static_cast<std::size_t>(next)]);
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

// Turns the messages the logic cares about into queued events; everything else is the
// system's business.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EventQueue& queue = ThreadEventQueue();
    const int number = WindowNumberOf(window);
    if (message == State().taskbarCreated && message != 0) {
        AddTrayIconsAgain();
        return 0;
    }
    if (message == State().comeForward && message != 0) {
        queue.Push({EventKind::ComeForward, number, number, 0});
        return 0;
    }
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (const auto* created = static_cast<const int*>(create->lpCreateParams)) {
                SetWindowLongPtrW(window, GWLP_USERDATA, *created);
            }
            break;
        }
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
            // Destroyed by someone else: forget the handle so that it is never reused.
            if (UniqueWindow* record = FindWindowRecord(window))
                (void)record->release();
            std::erase_if(State().controls,
                          [window](const auto& entry) { return entry.second.parent == window; });
            if (State().lastWindow == window)
                State().lastWindow = nullptr;
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterWindowClass() {
    Toolkit& toolkit = State();
    if (toolkit.windowClassRegistered)
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = ProgramInstance();
    // A shared icon from the resources: the system owns it, nobody destroys it.
    windowClass.hIcon = LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    toolkit.windowClassRegistered = RegisterClassExW(&windowClass) != 0;
    return toolkit.windowClassRegistered;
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

void DestroyWindowRecord(WindowId id) {
    const auto found = State().windows.find(id);
    if (found == State().windows.end())
        return;
    found->second.reset();  // its controls go with it (WM_NCDESTROY above)
    State().windows.erase(found);
}

HWND NewControl(ControlId id, ControlKind kind, const wchar_t* className, DWORD style, int x, int y,
                int width, int height, std::wstring_view text) {
    Toolkit& toolkit = State();
    if (!toolkit.lastWindow)
        return nullptr;
    if (ControlRecord* old = FindControl(id)) {
        DestroyWindow(old->handle);
        toolkit.controls.erase(id);
    }
    const std::wstring caption(text);
    const HWND control = CreateWindowExW(
        0, className, caption.c_str(), style, x, y, width, height, toolkit.lastWindow,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NumberOf(id))), ProgramInstance(), nullptr);
    if (!control)
        return nullptr;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(toolkit.font), TRUE);
    toolkit.controls[id] = ControlRecord{control, toolkit.lastWindow, kind};
    return control;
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
    // The icons first, while the windows they report to still exist.
    RemoveAllTrayIcons();
    while (!toolkit.windows.empty())
        DestroyWindowRecord(toolkit.windows.begin()->first);
    toolkit.controls.clear();
    toolkit.lastWindow = nullptr;
    if (toolkit.windowClassRegistered)
        UnregisterClassW(kWindowClass, ProgramInstance());
    toolkit.windowClassRegistered = false;
    toolkit.tabKeys.reset();
    toolkit.font = nullptr;
    toolkit.messageFont.reset();
    toolkit.taskbarCreated = 0;
    toolkit.comeForward = 0;
    ThreadEventQueue().Clear();
    toolkit.initialised = false;
}

HWND NewWindow(WindowId id, int x, int y, int innerWidth, int innerHeight, std::wstring_view title,
               unsigned options) {
    DestroyWindowRecord(id);
    if (!RegisterWindowClass())
        return nullptr;

    DWORD style = WS_OVERLAPPED;
    if (options & kWindowCaption)
        style |= WS_CAPTION | WS_SYSMENU;
    if (options & kWindowMinimizeBox)
        style |= WS_MINIMIZEBOX;
    RECT outer{0, 0, innerWidth, innerHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);

    const std::wstring caption(title);
    int created = NumberOf(id);
    const HWND window =
        CreateWindowExW(0, kWindowClass, caption.c_str(), style, x, y, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, ProgramInstance(), &created);
    if (!window)
        return nullptr;
    State().windows[id] = UniqueWindow(window);
    State().lastWindow = window;

    if (options & kCenterOnScreen)
        CenterOnPrimaryScreen(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

void StartWindowTimer(WindowId window, TimerId timer, unsigned milliseconds) {
    if (const HWND handle = WindowHandle(window)) {
        SetTimer(handle, NumberOf(timer), milliseconds, nullptr);
    }
}

HWND WindowHandle(WindowId window) {
    const auto found = State().windows.find(window);
    return found == State().windows.end() ? nullptr : found->second.get();
}

void SetWindowHidden(WindowId window, bool hide) {
    const HWND handle = WindowHandle(window);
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

Event WaitEvent() {
    if (std::optional<Event> event = ThreadEventQueue().Pop())
        return *event;
    MSG message{};
    if (GetMessageW(&message, nullptr, 0, 0) == -1)
        return Event{};
    const HWND active = GetActiveWindow();
    const UniqueWindow* record = active ? FindWindowRecord(active) : nullptr;
    const HACCEL keys = record ? State().tabKeys.get() : nullptr;
    if (!keys || !TranslateAcceleratorW(active, keys, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The message, if it caused an event, queued it: the next call hands it out.
    return ThreadEventQueue().Pop().value_or(Event{});
}

HWND NewLabel(ControlId id, int x, int y, int width, int height, std::wstring_view text) {
    return NewControl(id, ControlKind::Label, L"Static",
                      WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX | SS_LEFT, x, y, width, height,
                      text);
}

HWND NewButton(ControlId id, int x, int y, int width, int height, std::wstring_view text) {
    return NewControl(id, ControlKind::Button, L"Button",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, x, y, width,
                      height, text);
}

HWND NewCheckBox(ControlId id, int x, int y, int width, int height, std::wstring_view text) {
    return NewControl(id, ControlKind::CheckBox, L"Button",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, x, y, width,
                      height, text);
}

void SetChecked(ControlId checkBox, bool checked) {
    const ControlRecord* control = FindControl(checkBox);
    if (!control || control->kind != ControlKind::CheckBox)
        return;
    SuppressEvents quiet(ThreadEventQueue());
    SendMessageW(control->handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsChecked(ControlId checkBox) {
    const ControlRecord* control = FindControl(checkBox);
    if (!control || control->kind != ControlKind::CheckBox)
        return false;
    return SendMessageW(control->handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetControlHidden(ControlId id, bool hide) {
    if (const ControlRecord* control = FindControl(id)) {
        ShowWindow(control->handle, hide ? SW_HIDE : SW_SHOW);
    }
}

void SetControlText(ControlId id, std::wstring_view text) {
    const ControlRecord* control = FindControl(id);
    if (!control)
        return;
    const std::wstring caption(text);
    SuppressEvents quiet(ThreadEventQueue());
    SetWindowTextW(control->handle, caption.c_str());
}

bool ControlExists(ControlId id) {
    return FindControl(id) != nullptr;
}

}  // namespace orvane
