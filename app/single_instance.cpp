#include "app/single_instance.h"

#include <windows.h>

#include <vector>

#include "app/ui_toolkit.h"
#include "runtime/file_services.h"

namespace orvane {

namespace {

// How long a second start looks for the running launcher's window, which may still be
// starting (a config.ini held by a virus scanner is waited for about 2 s).
constexpr ULONGLONG kLookForWindowMs = 10000;

// The path as Windows names it at full length (a short 8.3 form expanded); the path itself
// when that cannot be had.
std::wstring LongPathOf(const std::wstring& path) {
    const std::wstring query = LongPathForm(path);
    std::wstring longPath(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetLongPathNameW(query.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
        if (n == 0)
            return path;
        if (n < longPath.size()) {
            longPath.resize(n);
            break;
        }
        longPath.resize(n);
    }
    if (longPath.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + longPath.substr(8);
    if (longPath.starts_with(L"\\\\?\\"))
        return longPath.substr(4);
    return longPath;
}

// The process id slot in the shared object, mapped for the time of one look.
class MappedSlot {
  public:
    explicit MappedSlot(HANDLE object)
        : view_(::MapViewOfFile(object, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG))) {}
    ~MappedSlot() {
        if (view_)
            ::UnmapViewOfFile(view_);
    }
    MappedSlot(const MappedSlot&) = delete;
    MappedSlot& operator=(const MappedSlot&) = delete;

    explicit operator bool() const { return view_ != nullptr; }
    DWORD Read() const { return static_cast<DWORD>(::InterlockedCompareExchange(Slot(), 0, 0)); }
    void Write(DWORD processId) { ::InterlockedExchange(Slot(), static_cast<LONG>(processId)); }

  private:
    volatile LONG* Slot() const { return static_cast<volatile LONG*>(view_); }
    void* view_;
};

bool IsRunning(DWORD processId) {
    const UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to open
    return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

struct LauncherWindows {
    HWND dialog = nullptr;  // a shown message box or folder dialog
    HWND main = nullptr;    // the main window, shown or hidden
};

LauncherWindows WindowsOf(DWORD processId) {
    struct Search {
        DWORD processId;
        LauncherWindows found;
    } search{processId, {}};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner != s.processId)
                return TRUE;
            wchar_t className[64] = {};
            ::GetClassNameW(window, className, 64);
            if (std::wstring_view(className) == L"#32770" && ::IsWindowVisible(window) &&
                !s.found.dialog) {
                s.found.dialog = window;
            } else if (std::wstring_view(className) == kToolkitWindowClass && !s.found.main) {
                s.found.main = window;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Asks the running launcher to come forward: an open box or folder dialog is brought to the
// front from here (the launcher's own loop does not run while one is open); otherwise the
// launcher shows its window by its own rules.
void AskToComeForward(DWORD processId) {
    // The player just started this process, which may hand the foreground on.
    ::AllowSetForegroundWindow(processId);
    const ULONGLONG end = ::GetTickCount64() + kLookForWindowMs;
    do {
        const LauncherWindows windows = WindowsOf(processId);
        if (windows.dialog) {
            ::SetForegroundWindow(windows.dialog);
            return;
        }
        if (windows.main) {
            ::PostMessageW(windows.main, ComeForwardMessage(), 0, 0);
            return;
        }
        ::Sleep(50);
    } while (::GetTickCount64() < end && IsRunning(processId));
}

}  // namespace

std::wstring InstanceObjectName(std::wstring_view fullLongPath) {
    std::wstring upper(fullLongPath);
    if (!upper.empty()) {
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, upper.data(),
                        static_cast<int>(upper.size()), upper.data(),
                        static_cast<int>(upper.size()), nullptr, nullptr, 0);
    }
    // 64-bit FNV-1a over the UTF-16 units.
    unsigned long long hash = 14695981039346656037ull;
    for (const wchar_t unit : upper) {
        hash ^= static_cast<unsigned long long>(unit);
        hash *= 1099511628211ull;
    }
    std::wstring name = L"Local\\OrvanePvPLauncher-";
    for (int shift = 60; shift >= 0; shift -= 4)
        name += L"0123456789ABCDEF"[(hash >> shift) & 0xF];
    return name;
}

std::optional<InstanceClaim> ClaimProgramFile(std::wstring_view programFile) {
    const std::wstring name = InstanceObjectName(LongPathOf(FullPathOf(programFile)));
    UniqueKernelHandle object(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                   sizeof(LONG), name.c_str()));
    // Without the object this launcher cannot be found, but it runs: better than none.
    if (!object)
        return InstanceClaim(UniqueKernelHandle());
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    MappedSlot slot(object.get());
    if (!slot)
        return InstanceClaim(std::move(object));
    if (existed) {
        // The running launcher writes its id just after it made the object.
        DWORD running = 0;
        const ULONGLONG end = ::GetTickCount64() + 2000;
        while ((running = slot.Read()) == 0 && ::GetTickCount64() < end)
            ::Sleep(20);
        if (running != 0 && IsRunning(running)) {
            AskToComeForward(running);
            return std::nullopt;
        }
        // Its holder has ended (a launcher that closed while another start looked): this
        // start takes its place.
    }
    slot.Write(::GetCurrentProcessId());
    return InstanceClaim(std::move(object));
}

void ComeForward(ShellState& shell, Window& window) {
    if (shell.WindowHidden) {
        window.SetHidden(false);
        shell.WindowHidden = false;
    }
    if (::IsIconic(window.Handle()))
        ::ShowWindow(window.Handle(), SW_RESTORE);
    ::SetForegroundWindow(window.Handle());
}

}  // namespace orvane
