#include "tests/support/window_driver.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "tests/support/file_fixtures.h"

namespace orvane::test {

namespace {

// Sent messages to another thread or process time out instead of hanging a test when the
// target stops answering.
constexpr UINT kSendTimeoutMs = 5000;

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 0x14;
constexpr UINT kTrayCallbackMessage = 12501;

// Messages the folder dialog understands (shlobj.h values; only the ones used here).
constexpr UINT kSetSelectionW = WM_USER + 103;  // BFFM_SETSELECTIONW

LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                               &result)) {
        return 0;
    }
    return static_cast<LRESULT>(result);
}

// A dialog may show before it has finished initialising, and what it posts to itself then
// must be handled before anything we post. A sent message is handled only once the
// dialog's message loop runs, so after it returns our posts queue behind the dialog's own.
bool WaitForMessageLoop(HWND window) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 15000, &ignored) != 0;
}

std::vector<HWND> TopWindows() {
    std::vector<HWND> windows;
    ::EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

bool BelongsTo(HWND window, DWORD processId) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    return processId == 0 || owner == processId;
}

HWND DescendantOfClass(HWND window, std::wstring_view className) {
    for (HWND child : Descendants(window)) {
        if (ClassName(child) == className)
            return child;
    }
    return nullptr;
}

bool IsFolderDialog(HWND window) {
    return ClassName(window) == L"#32770" && DescendantOfClass(window, L"SysTreeView32");
}

bool IsMessageBox(HWND window) {
    return ClassName(window) == L"#32770" && ::GetDlgItem(window, kMessageBoxTextId) &&
           !IsFolderDialog(window);
}

// Visible top-level windows of the process that pass the test, in Z order.
template <typename Test>
HWND FindTopWindow(DWORD processId, Test test) {
    for (HWND window : TopWindows()) {
        if (::IsWindowVisible(window) && BelongsTo(window, processId) && test(window)) {
            return window;
        }
    }
    return nullptr;
}

template <typename Test>
HWND WaitForTopWindowWhere(DWORD processId, int timeoutMs, Test test) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindTopWindow(processId, test)) != nullptr; }, timeoutMs);
    return found;
}

// The static control that shows a message box's icon: id 0x14 on Windows; Wine gives it
// another id, so any icon static will do.
HWND MessageBoxIconControl(HWND box) {
    if (HWND control = ::GetDlgItem(box, kMessageBoxIconId))
        return control;
    for (HWND child : Descendants(box)) {
        if (ClassName(child) == L"Static" &&
            (::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            return child;
        }
    }
    return nullptr;
}

// The icon a message box shows, told apart by the shared system icon it was given. System
// icons are shared within a process, so this works for boxes of this process; a box of
// another process holds its own handle values, and then the icon stays unknown (0).
int MessageBoxIcon(HWND box) {
    HWND iconControl = MessageBoxIconControl(box);
    if (!iconControl)
        return 0;
    const auto shown = reinterpret_cast<HICON>(SendWithTimeout(iconControl, STM_GETICON, 0, 0));
    if (!shown)
        return 0;
    if (shown == ::LoadIconW(nullptr, IDI_ERROR))
        return 16;
    if (shown == ::LoadIconW(nullptr, IDI_INFORMATION))
        return 64;
    return 0;
}

MessageBoxInfo ReadMessageBox(HWND box) {
    MessageBoxInfo info;
    info.window = box;
    info.owner = ::GetWindow(box, GW_OWNER);
    info.title = WindowText(box);
    info.text = WindowText(::GetDlgItem(box, kMessageBoxTextId));
    info.icon = MessageBoxIcon(box);
    info.topmost = (::GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    return info;
}

// The prompt is the topmost static text of the dialog that is not an icon.
std::wstring FolderDialogPrompt(HWND dialog) {
    std::wstring prompt;
    LONG top = LONG_MAX;
    for (HWND child : Descendants(dialog)) {
        if (ClassName(child) != L"Static" || !::IsWindowVisible(child))
            continue;
        const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON || (style & SS_TYPEMASK) == SS_BITMAP)
            continue;
        std::wstring text = WindowText(child);
        if (text.empty())
            continue;
        RECT rect{};
        ::GetWindowRect(child, &rect);
        if (rect.top < top) {
            top = rect.top;
            prompt = std::move(text);
        }
    }
    return prompt;
}

// The name the shell shows for a folder, as the dialog's edit box shows the selection.
std::wstring DisplayName(std::wstring_view path) {
    const std::wstring folder(path);
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(folder.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME))
        return {};
    return info.szDisplayName;
}

// A copy of the path, zero-terminated, in the address space of the dialog's process, for
// the one message whose argument is a pointer. Freed at destruction.
class TextInProcess {
  public:
    TextInProcess(HWND window, std::wstring_view text) : local_(text) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        if (processId == ::GetCurrentProcessId()) {
            address_ = local_.data();
            return;
        }
        process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
        if (!process_)
            return;
        const SIZE_T bytes = (local_.size() + 1) * sizeof(wchar_t);
        void* remote =
            ::VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (remote && ::WriteProcessMemory(process_, remote, local_.c_str(), bytes, nullptr)) {
            address_ = remote;
            remote_ = true;
        } else if (remote) {
            ::VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
        }
    }
    ~TextInProcess() {
        if (remote_)
            ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_)
            ::CloseHandle(process_);
    }
    TextInProcess(const TextInProcess&) = delete;
    TextInProcess& operator=(const TextInProcess&) = delete;

    const void* Address() const { return address_; }

  private:
    std::wstring local_;
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    bool remote_ = false;
};

}  // namespace

std::wstring WindowText(HWND window) {
    if (!window)
        return {};
    // WM_GETTEXT is carried across processes; a timeout keeps a hung window from hanging us.
    const auto length = static_cast<std::size_t>(SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto got = static_cast<std::size_t>(
        SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(got, length));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    const int n = ::GetClassNameW(window, name, 256);
    return std::wstring(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

HWND WaitForTopWindow(DWORD processId, std::wstring_view className, std::wstring_view title,
                      int timeoutMs) {
    return WaitForTopWindowWhere(processId, timeoutMs, [&](HWND window) {
        return (className.empty() || ClassName(window) == className) &&
               (title.empty() || WindowText(window) == title);
    });
}

std::optional<MessageBoxInfo> WaitForMessageBox(DWORD processId, int timeoutMs) {
    HWND box = WaitForTopWindowWhere(processId, timeoutMs, IsMessageBox);
    if (!box)
        return std::nullopt;
    return ReadMessageBox(box);
}

// Posts the button press, then waits (bounded) for the dialog to go, so that a search
// that follows does not find the same dialog again in its last moments.
void PressButton(HWND dialog, int button) {
    WaitForMessageLoop(dialog);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000);
}

void PressOk(HWND dialog) {
    PressButton(dialog, IDOK);
}

void PressCancel(HWND dialog) {
    PressButton(dialog, IDCANCEL);
}

std::optional<FolderDialogInfo> WaitForFolderDialog(DWORD processId, int timeoutMs) {
    HWND dialog = WaitForTopWindowWhere(processId, timeoutMs, IsFolderDialog);
    if (!dialog)
        return std::nullopt;
    // Let the dialog finish initialising (prompt, tree, the program's preselection posted
    // after its 200 ms wait; see AnswerFolderDialog), so that what is read and pressed
    // from here on sees the dialog as the user would.
    WaitForMessageLoop(dialog);
    ::Sleep(400);
    WaitForMessageLoop(dialog);
    return FolderDialogInfo{dialog, FolderDialogPrompt(dialog)};
}

// How the folder dialog is answered, and why this way:
// - Under Wine the dialog shows the edit box, but OK ignores its text and returns the
//   folder selected in the tree (typing alone gives back the preselected folder).
//   Windows reads the edit box instead. So the path is selected in the tree with
//   BFFM_SETSELECTIONW (as Wine's own tests drive the dialog) and then also typed into the
//   edit box; either platform returns it.
// - BFFM_SETSELECTIONW carries a pointer, so for a dialog of another process the path is
//   first copied into that process.
// - While the dialog initialises, the program selects its initial folder, waits 200 ms and
//   posts that selection once more; under Wine the dialog is already visible then, and
//   only the posted selection takes hold. Our own selection must come after it, or it is
//   undone (seen under load). A dialog that answers a sent message has not always left
//   its initialisation, so our selection is posted, followed by a posted EM_SETLIMITTEXT
//   marker on the edit box, and repeated more than 200 ms later; once a marker shows,
//   the selection before it has been handled.
// - Wine's first folder dialog in a process takes no selection at all (the edit box keeps
//   the old name: 24 rounds in 10 s, every time), the next one takes the first; under load
//   a late preselection may also undo ours. So the rounds go on until the edit box names
//   our folder and still names it 600 ms later, six rounds at most (more never helped).
//   Then the path is typed and OK is posted; a selection that never held cancels the
//   dialog instead and gives false, so that the caller opens it again.
bool AnswerFolderDialog(HWND dialog, std::wstring_view path) {
    if (!::IsWindow(dialog) || !WaitForMessageLoop(dialog))
        return false;
    HWND edit = DescendantOfClass(dialog, L"Edit");
    auto text = std::make_unique<TextInProcess>(dialog, path);
    if (!text->Address())
        return false;
    const auto limit =
        edit ? static_cast<WPARAM>(SendWithTimeout(edit, EM_GETLIMITTEXT, 0, 0)) : WPARAM{0};
    const std::wstring before = WindowText(edit);
    const std::wstring shown = DisplayName(path);
    bool held = edit == nullptr;  // without an edit box there is nothing to check
    for (WPARAM round = 1; round <= 6 && !held; ++round) {
        if (round > 1)
            ::Sleep(400);
        ::PostMessageW(dialog, kSetSelectionW, TRUE, reinterpret_cast<LPARAM>(text->Address()));
        if (!edit) {
            if (round == 2)
                break;
            continue;
        }
        const WPARAM marker = limit > 12 ? limit - round : limit + round;
        ::PostMessageW(edit, EM_SETLIMITTEXT, marker, 0);
        const bool handled = WaitUntil(
            [&] {
                return static_cast<WPARAM>(SendWithTimeout(edit, EM_GETLIMITTEXT, 0, 0)) == marker;
            },
            15000);
        if (!handled) {
            // The dialog may still read the path later: leave it in place.
            (void)text.release();
            return false;
        }
        // The edit box names the selected folder; once it names ours after a second round,
        // the selection has held. Only when the shell has no name for the path does any
        // change count: the dialog's own late preselection also changes the text.
        const std::wstring now = WindowText(edit);
        if (round >= 2 && (shown.empty() ? now != before : now == shown)) {
            // A late selection of the dialog's own may still be on its way: only a
            // selection that is still there a moment later has held.
            ::Sleep(600);
            held = shown.empty() || WindowText(edit) == shown;
        }
    }
    if (!held) {
        // Pressing OK now would answer with another folder than the one asked for.
        PressCancel(dialog);
        (void)text.release();
        return false;
    }
    if (edit) {
        SendWithTimeout(edit, EM_SETLIMITTEXT, limit, 0);
        const std::wstring typed(path);
        SendWithTimeout(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    }
    PressOk(dialog);  // posted behind our selections, so the path is read before OK
    const bool closed =
        WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 10000);
    if (!closed)
        (void)text.release();  // as above: still in use, so never freed
    return closed;
}

HWND ControlOf(HWND window, int id) {
    return ::GetDlgItem(window, id);
}

bool IsShown(HWND control) {
    return control && ::IsWindowVisible(control);
}

void Click(HWND control) {
    ::PostMessageW(control, BM_CLICK, 0, 0);
}

int CheckState(HWND checkBox) {
    return static_cast<int>(SendWithTimeout(checkBox, BM_GETCHECK, 0, 0));
}

SIZE ClientSize(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

RECT OuterRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

bool TrayIconExists(HWND window, UINT iconId) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = iconId;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void PostTrayNotification(HWND window, UINT iconId, UINT mouseMessage) {
    ::PostMessageW(window, kTrayCallbackMessage, iconId, mouseMessage);
}

void PostClose(HWND window) {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
}

bool WaitUntilHandled(HWND window) {
    // A sent message is handled before the posted ones at the next wait for a message: the
    // first may overtake what was posted, the second is handled only after it.
    return WaitForMessageLoop(window) && WaitForMessageLoop(window);
}

bool PostTimerAndWait(HWND window, UINT_PTR timerId) {
    return ::PostMessageW(window, WM_TIMER, timerId, 0) && WaitUntilHandled(window);
}

MessageBoxAnswerer::MessageBoxAnswerer() : thread_([this] { Run(); }) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    thread_.join();
}

std::vector<MessageBoxInfo> MessageBoxAnswerer::Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void MessageBoxAnswerer::Run() {
    const DWORD self = ::GetCurrentProcessId();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        HWND box = FindTopWindow(self, IsMessageBox);
        if (!box) {
            ::Sleep(20);
            continue;
        }
        MessageBoxInfo info = ReadMessageBox(box);
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(std::move(info));
        }
        PressOk(box);
        // Wait for this box to go, so that it is recorded once.
        WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 5000);
    }
}

}  // namespace orvane::test
