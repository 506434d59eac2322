#include "tests/support/launcher_process.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "runtime/text_encoding.h"

#include "tests/support/file_fixtures.h"
#include "tests/support/window_driver.h"

namespace orvane::test {

namespace {

constexpr wchar_t kInstalledName[] = L"OrvanePvPLauncher.exe";
constexpr wchar_t kMainWindowTitle[] = L"Orvane PvP Launcher";

bool SameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// "NAME=value" entries of this process's environment. Entries that begin with '=' (the
// per-drive current folders) have their name after that first '='.
std::vector<std::wstring> CurrentEnvironment() {
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (!block)
        return entries;
    for (const wchar_t* p = block; *p; p += entries.back().size() + 1) {
        entries.emplace_back(p);
    }
    ::FreeEnvironmentStringsW(block);
    return entries;
}

std::wstring_view NameOf(std::wstring_view entry) {
    const std::size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals);
}

// A Unicode environment block: this process's variables with the given ones set, replaced
// or (empty value) removed, sorted by name as the platform expects.
std::wstring EnvironmentBlock(const LauncherProcess::Environment& changes) {
    std::vector<std::wstring> entries = CurrentEnvironment();
    for (const auto& [name, value] : changes) {
        std::erase_if(entries,
                      [&](const std::wstring& entry) { return SameName(NameOf(entry), name); });
        if (!value.empty())
            entries.push_back(name + L"=" + value);
    }
    std::stable_sort(
        entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
            const std::wstring_view x = NameOf(a), y = NameOf(b);
            return std::lexicographical_compare(
                x.begin(), x.end(), y.begin(), y.end(),
                [](wchar_t p, wchar_t q) { return std::towupper(p) < std::towupper(q); });
        });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

}  // namespace

std::wstring BuiltLauncherExe() {
    // An earlier build can be put through the same tests, to show what a change fixed.
    wchar_t other[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(L"ORVANE_TEST_LAUNCHER", other, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return std::wstring(other, n);
    return WindowsPathOf(ORVANE_LAUNCHER_EXE);
}

std::wstring LauncherNameOfItsOwn() {
    return L"OrvanePvPLauncher-" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
}

LauncherProcess::~LauncherProcess() {
    Kill();
}

bool LauncherProcess::Start(const std::wstring& programFolder, const std::wstring& currentFolder,
                            const Environment& environment) {
    Kill();
    std::wstring folder = programFolder;
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    MakeFolder(folder);
    if (!currentFolder.empty())
        MakeFolder(currentFolder);
    const std::wstring exe = folder + (installedName_.empty() ? kInstalledName : installedName_);
    const std::wstring programFile = programFile_.empty() ? BuiltLauncherExe() : programFile_;
    if (!::CopyFileW(programFile.c_str(), exe.c_str(), FALSE))
        return false;
    return StartInstalled(exe, currentFolder, environment);
}

bool LauncherProcess::StartInstalled(const std::wstring& exe, const std::wstring& currentFolder,
                                     const Environment& environment) {
    Kill();
    installedExe_ = exe;
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::wstring block = EnvironmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT, block.data(),
                          currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup,
                          &started)) {
        return false;
    }
    ::CloseHandle(started.hThread);
    process_.reset(started.hProcess);
    processId_ = started.dwProcessId;
    return true;
}

HWND LauncherProcess::MainWindow(int timeoutMs) const {
    if (!process_)
        return nullptr;
    // The window may be hidden (in the tray), so visibility is not required here.
    HWND found = nullptr;
    std::pair<DWORD, HWND*> search{processId_, &found};
    WaitUntil(
        [&] {
            found = nullptr;
            ::EnumWindows(
                [](HWND window, LPARAM self) -> BOOL {
                    auto* wanted = reinterpret_cast<std::pair<DWORD, HWND*>*>(self);
                    DWORD owner = 0;
                    ::GetWindowThreadProcessId(window, &owner);
                    if (owner == wanted->first && ClassName(window) != L"#32770" &&
                        WindowText(window) == kMainWindowTitle) {
                        *wanted->second = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

std::optional<DWORD> LauncherProcess::WaitForExit(int timeoutMs) {
    if (!process_)
        return std::nullopt;
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_.get(), &code))
        return std::nullopt;
    return code;
}

namespace {

// A file of the Linux /proc tree, which reports no size: read until nothing more comes.
std::string ReadWholeStream(const std::wstring& path) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (file && ::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    return bytes;
}

}  // namespace

// Under Wine the Linux side shows through drive Z:, and the launcher's Linux process is the
// one whose command line names the program file installed for it.
std::optional<std::size_t> LauncherProcess::PeakMemoryKb() const {
    if (!process_ || installedExe_.empty())
        return std::nullopt;
    const std::string wanted = ToUtf8(installedExe_);
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW(L"Z:\\proc\\*", &data));
    if (!find)
        return std::nullopt;
    do {
        const std::wstring name = data.cFileName;
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos)
            continue;
        const std::wstring folder = L"Z:\\proc\\" + name + L"\\";
        if (ReadWholeStream(folder + L"cmdline").find(wanted) == std::string::npos)
            continue;
        const std::string status = ReadWholeStream(folder + L"status");
        const std::size_t at = status.find("VmHWM:");
        if (at == std::string::npos)
            return std::nullopt;
        return static_cast<std::size_t>(std::strtoull(status.c_str() + at + 6, nullptr, 10));
    } while (::FindNextFileW(find.get(), &data));
    return std::nullopt;
}

void LauncherProcess::Kill() {
    if (!process_)
        return;
    if (::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.get(), 1);
        ::WaitForSingleObject(process_.get(), 10000);
    }
    process_.reset();
    processId_ = 0;
}

}  // namespace orvane::test
