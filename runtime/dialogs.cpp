#include "runtime/dialogs.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "runtime/com_apartment.h"
#include "runtime/path_text.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

// The foreground window when it is one of this process's, else none.
HWND OwnerWindow() {
    HWND foreground = ::GetForegroundWindow();
    if (!foreground)
        return nullptr;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(foreground, &processId);
    return processId == ::GetCurrentProcessId() ? foreground : nullptr;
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

}  // namespace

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
