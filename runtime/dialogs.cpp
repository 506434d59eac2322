#include "runtime/dialogs.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/com_apartment.h"
#include "runtime/path_text.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

// The foreground window when it is one of this thread's, else none. A window of another
// thread (a box shown on a thread of its own) would tie the two threads' input together, and
// take the dialog with it when it closes.
HWND OwnerWindow() {
    HWND foreground = ::GetForegroundWindow();
    if (!foreground)
        return nullptr;
    return ::GetWindowThreadProcessId(foreground, nullptr) == ::GetCurrentThreadId() ? foreground
                                                                                     : nullptr;
}

// Keeps the thread's other windows out of reach while a dialog is open: they are disabled
// and lose their topmost place, so the dialog cannot end up behind or beside them.
class ModalScope {
  public:
    ModalScope() {
        ::EnumWindows(
            [](HWND window, LPARAM self) -> BOOL {
                reinterpret_cast<ModalScope*>(self)->Take(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(this));
    }
    ~ModalScope() {
        for (const Changed& changed : windows_) {
            if (!::IsWindow(changed.window))
                continue;
            if (changed.disabled)
                ::EnableWindow(changed.window, TRUE);
            if (changed.topmost) {
                ::SetWindowPos(changed.window, HWND_TOPMOST, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
        }
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    struct Changed {
        HWND window;
        bool topmost;
        bool disabled;
    };

    void Take(HWND window) {
        if (!::IsWindowVisible(window) ||
            ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) {
            return;
        }
        Changed changed{window, false, false};
        if (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) {
            ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            changed.topmost = true;
        }
        if (window != ::GetForegroundWindow() && ::IsWindowEnabled(window)) {
            ::EnableWindow(window, FALSE);
            changed.disabled = true;
        }
        windows_.push_back(changed);
    }

    std::vector<Changed> windows_;
};

// Preselects the initial folder. The dialog may still be filling its tree when it is first
// told, so the selection is posted once more to land after that.
int CALLBACK PreselectFolder(HWND dialog, UINT message, LPARAM, LPARAM folder) {
    if (message == BFFM_INITIALIZED && folder) {
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
        ::Sleep(200);
        ::PostMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
    }
    return 0;
}

// Posted to a box shown on a thread of its own, which handles them once it is whole: it
// closes with no answer, or it takes the place among the windows last asked for.
constexpr UINT kCloseBoxMessage = WM_APP + 0x51;
constexpr UINT kPlaceBoxMessage = WM_APP + 0x52;
// What the box's dialog ends with when it is closed that way: no button has that code.
constexpr INT_PTR kClosedWithoutAnswer = 0;

// The box's style: topmost as ShowMessage's, or a plain window that asks for the foreground
// all the same.
UINT BoxFlags(const BoxRequest& request) {
    UINT flags = request.icon | MB_SETFOREGROUND;
    // A question's No is the default: Enter, or a key pressed by chance, does not say yes.
    flags |= request.buttons == BoxButtons::YesNo ? MB_YESNO | MB_DEFBUTTON2 : MB_OK;
    if (request.topmost)
        flags |= MB_TOPMOST | MB_SYSTEMMODAL;
    return flags;
}

BoxAnswer AnswerOf(int pressed) {
    switch (pressed) {
        case IDOK:
            return BoxAnswer::Ok;
        case IDYES:
            return BoxAnswer::Yes;
        case IDNO:
            return BoxAnswer::No;
        default:
            return BoxAnswer::None;
    }
}

// An exclusive lock for the few fields both threads touch.
class SlimLock {
  public:
    void Lock() { ::AcquireSRWLockExclusive(&lock_); }
    void Unlock() { ::ReleaseSRWLockExclusive(&lock_); }

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class Locked {
  public:
    explicit Locked(SlimLock& lock) : lock_(lock) { lock_.Lock(); }
    ~Locked() { lock_.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    SlimLock& lock_;
};

}  // namespace

// What the box's thread and the thread that owns the object share.
struct BoxOnItsThread::Shared {
    explicit Shared(BoxRequest asked) : request(std::move(asked)), topmost(request.topmost) {}

    const BoxRequest request;
    SlimLock lock;
    // Under the lock: the box while it exists, and what was asked of it.
    HWND box = nullptr;
    bool closeAsked = false;
    bool topmost = true;
    // Written by the box's thread before it ends, read once it has.
    BoxAnswer answer = BoxAnswer::None;
    // The box's thread alone.
    WNDPROC dialogProcedure = nullptr;
};

namespace {

// The box this thread shows, for its window procedure, the hook and the timer.
thread_local BoxOnItsThread::Shared* tShownBox = nullptr;

bool IsDialog(HWND window) {
    wchar_t className[8] = {};
    return ::GetClassNameW(window, className, 8) == 6 && std::wstring_view(className) == L"#32770";
}

LRESULT CALLBACK BoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    BoxOnItsThread::Shared* shared = tShownBox;
    if (!shared)
        return ::DefDlgProcW(window, message, wParam, lParam);
    if (message == kCloseBoxMessage) {
        ::EndDialog(window, kClosedWithoutAnswer);
        return 0;
    }
    if (message == kPlaceBoxMessage) {
        bool topmost = true;
        {
            const Locked locked(shared->lock);
            topmost = shared->topmost;
        }
        ::SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    return ::CallWindowProcW(shared->dialogProcedure, window, message, wParam, lParam);
}

// Takes the box's window over as it is made, so that it answers the messages above; what was
// asked before it existed is posted to it then.
LRESULT CALLBACK WatchBox(int code, WPARAM wParam, LPARAM lParam) {
    BoxOnItsThread::Shared* shared = tShownBox;
    const auto window = reinterpret_cast<HWND>(wParam);
    if (shared && code == HCBT_CREATEWND && !shared->dialogProcedure && IsDialog(window)) {
        shared->dialogProcedure = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BoxProcedure)));
        const Locked locked(shared->lock);
        shared->box = window;
        if (shared->topmost != shared->request.topmost)
            ::PostMessageW(window, kPlaceBoxMessage, 0, 0);
        if (shared->closeAsked)
            ::PostMessageW(window, kCloseBoxMessage, 0, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void AskToClose(BoxOnItsThread::Shared& shared) {
    const Locked locked(shared.lock);
    if (shared.closeAsked)
        return;
    shared.closeAsked = true;
    if (shared.box)
        ::PostMessageW(shared.box, kCloseBoxMessage, 0, 0);
}

void CALLBACK TimeRanOut(HWND, UINT, UINT_PTR, DWORD) {
    if (tShownBox)
        AskToClose(*tShownBox);
}

DWORD WINAPI ShowBoxOnThisThread(void* parameter) {
    auto& shared = *static_cast<BoxOnItsThread::Shared*>(parameter);
    tShownBox = &shared;
    const HHOOK hook = ::SetWindowsHookExW(WH_CBT, WatchBox, nullptr, ::GetCurrentThreadId());
    // The box's modal loop runs the timer.
    const UINT_PTR timer = shared.request.timeoutMs != 0
                               ? ::SetTimer(nullptr, 0, shared.request.timeoutMs, TimeRanOut)
                               : 0;
    const int pressed = ::MessageBoxW(nullptr, shared.request.text.c_str(),
                                      shared.request.title.c_str(), BoxFlags(shared.request));
    if (timer != 0)
        ::KillTimer(nullptr, timer);
    if (hook)
        ::UnhookWindowsHookEx(hook);
    {
        const Locked locked(shared.lock);
        shared.box = nullptr;
    }
    shared.answer = AnswerOf(pressed);
    tShownBox = nullptr;
    return 0;
}

}  // namespace

BoxOnItsThread::BoxOnItsThread(BoxRequest request)
    : shared_(std::make_unique<Shared>(std::move(request))) {
    thread_.reset(::CreateThread(nullptr, 0, ShowBoxOnThisThread, shared_.get(), 0, nullptr));
    if (!thread_)
        ended_.reset(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
}

BoxOnItsThread::~BoxOnItsThread() {
    if (!thread_)
        return;
    Close();
    // A thread that does not end would go on using what it shares: it keeps it.
    if (::WaitForSingleObject(thread_.get(), 10000) != WAIT_OBJECT_0)
        (void)shared_.release();
}

HANDLE BoxOnItsThread::Ended() const {
    return thread_ ? thread_.get() : ended_.get();
}

BoxAnswer BoxOnItsThread::Answer() const {
    return ::WaitForSingleObject(Ended(), 0) == WAIT_OBJECT_0 ? shared_->answer : BoxAnswer::None;
}

void BoxOnItsThread::SetTopmost(bool topmost) {
    const Locked locked(shared_->lock);
    if (shared_->topmost == topmost)
        return;
    shared_->topmost = topmost;
    if (shared_->box)
        ::PostMessageW(shared_->box, kPlaceBoxMessage, 0, 0);
}

void BoxOnItsThread::Close() {
    AskToClose(*shared_);
}

int ShowMessage(std::wstring_view title, std::wstring_view text, unsigned flags) {
    const std::wstring caption(title);
    const std::wstring body(text);
    HWND owner = OwnerWindow();
    ModalScope modal;
    // A program that is not in the foreground may not take it, so a plain box can open
    // behind the browser the player is looking at, and while it is open nothing else runs.
    // A topmost box is above every normal window whatever the state of ours; an owner alone
    // neither makes it topmost nor keeps it shown beside a minimised or hidden window.
    // MB_SYSTEMMODAL is application-modal with the topmost style, as MB_TOPMOST is on
    // Windows; Wine honours only the former.
    return ::MessageBoxW(owner, body.c_str(), caption.c_str(),
                         flags | MB_TOPMOST | MB_SYSTEMMODAL | MB_SETFOREGROUND);
}

std::wstring ChooseFolder(std::wstring_view prompt, std::wstring_view initialFolder) {
    const ComApartment com;  // the dialog's tree is a COM object of this thread

    UniqueLibrary shell(::LoadLibraryW(L"SHELL32.DLL"));
    if (!shell)
        return {};
    const auto browse = reinterpret_cast<decltype(&::SHBrowseForFolderW)>(
        reinterpret_cast<void*>(::GetProcAddress(shell.get(), "SHBrowseForFolderW")));
    const auto pathOf = reinterpret_cast<decltype(&::SHGetPathFromIDListW)>(
        reinterpret_cast<void*>(::GetProcAddress(shell.get(), "SHGetPathFromIDListW")));
    if (!browse || !pathOf)
        return {};

    // The dialog selects "C:\Games" but not "C:\Games\"; a drive root keeps its backslash.
    std::wstring initial(initialFolder);
    if (initial.size() > 3 && initial.back() == L'\\')
        initial.pop_back();
    const std::wstring title(prompt);

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = OwnerWindow();
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpfn = PreselectFolder;
    info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());

    PIDLIST_ABSOLUTE chosen = nullptr;
    {
        ModalScope modal;
        chosen = browse(&info);
    }
    if (!chosen)
        return {};

    wchar_t path[MAX_PATH] = {};
    const BOOL named = pathOf(chosen, path);
    ::CoTaskMemFree(chosen);
    return named ? WithFinalSeparator(path) : std::wstring();
}

}  // namespace orvane
