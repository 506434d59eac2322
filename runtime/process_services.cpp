#include "runtime/process_services.h"

#include <windows.h>
#include <shellapi.h>

#include "runtime/file_services.h"
#include "runtime/path_text.h"
#include "runtime/unique_handles.h"

namespace orvane {

namespace {

// SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI: keep the process
// handle for a wait, and let the shell show no error dialog of its own.
constexpr ULONG kShellStartMask = 0x540;

// The program's folder with its trailing "\", or "" when the program names none.
std::wstring FolderOf(std::wstring_view program) {
    const std::size_t slash = program.rfind(L'\\');
    if (slash == std::wstring_view::npos || slash == 0)
        return {};
    return std::wstring(program.substr(0, slash + 1));
}

bool StartThroughShell(const std::wstring& program, const std::wstring& parameters,
                       const std::wstring& workingFolder, int show, StartOptions options) {
    const std::wstring folder = workingFolder.empty() ? FolderOf(program) : workingFolder;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = kShellStartMask;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = show;
    if (!::ShellExecuteExW(&info))
        return false;
    UniqueKernelHandle process(info.hProcess);
    if (Has(options, StartOptions::Wait) && process)
        ::WaitForSingleObject(process.get(), INFINITE);
    return true;
}

}  // namespace

std::wstring BuildCommandLine(std::wstring_view program, std::wstring_view parameters) {
    std::wstring line;
    line.reserve(program.size() + parameters.size() + 4);
    if (!program.empty() && program.front() == L'"') {
        line = program;
    } else {
        line += L'"';
        line += program;
        line += L'"';
    }
    if (!parameters.empty()) {
        line += L' ';
        line += parameters;
    }
    return line;
}

bool StartProgram(std::wstring_view program, std::wstring_view parameters,
                  std::wstring_view workingFolder, StartOptions options) {
    const bool hidden = Has(options, StartOptions::Hidden);
    const int show = hidden ? SW_HIDE : SW_SHOWNORMAL;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    // A console program started hidden gets a console of its own, which stays hidden.
    const DWORD flags = NORMAL_PRIORITY_CLASS | (hidden ? CREATE_NEW_CONSOLE : 0);

    std::wstring commandLine = BuildCommandLine(program, parameters);
    const std::wstring folder(workingFolder);
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
        UniqueKernelHandle process(started.hProcess);
        UniqueKernelHandle thread(started.hThread);
        thread.reset();
        if (Has(options, StartOptions::Wait))
            ::WaitForSingleObject(process.get(), INFINITE);
        return true;
    }
    // Documents and other files that are no programs are started by the shell.
    return StartThroughShell(std::wstring(program), std::wstring(parameters), folder, show,
                             options);
}

std::wstring BatchCommandLine(std::wstring_view name) {
    // "/d": no AutoRun command of the registry's runs first. "/v:off": "!" in the file is
    // text, whatever the registry turns on. "/s": the outer quotes go, the inner ones stay
    // around the name, whatever it holds ("&", "^", "(", blanks). ".\": the file in the
    // working folder, not one on the PATH.
    return L"cmd.exe /d /v:off /s /c \"\".\\" + std::wstring(name) + L"\"\"";
}

StartedBatch StartBatchFile(std::wstring_view folder, std::wstring_view name) {
    // The system's own interpreter, as the platform takes for a batch file: never a cmd.exe
    // that lies beside the program.
    std::wstring interpreter(MAX_PATH, L'\0');
    const UINT length = ::GetSystemDirectoryW(interpreter.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    interpreter.resize(length);
    interpreter = JoinPath(interpreter, L"cmd.exe");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    std::wstring commandLine = BatchCommandLine(name);
    const std::wstring workingFolder(folder);
    PROCESS_INFORMATION started{};
    // Held until it is in its job, so that whatever it starts is in the job too.
    if (!::CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr,
                          workingFolder.c_str(), &startup, &started)) {
        return {};
    }
    StartedBatch batch{true, UniqueKernelHandle(started.hProcess), UniqueKernelHandle()};
    const UniqueKernelHandle thread(started.hThread);
    // A launcher that runs in a job of its own may not nest another (before Windows 8): the
    // batch file then runs without one.
    batch.job.reset(::CreateJobObjectW(nullptr, nullptr));
    if (batch.job && !::AssignProcessToJobObject(batch.job.get(), batch.process.get()))
        batch.job.reset();
    ::ResumeThread(thread.get());
    return batch;
}

bool JobHasProcesses(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    return job &&
           ::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                       sizeof accounting, nullptr) &&
           accounting.ActiveProcesses > 0;
}

bool IsStartablePath(std::wstring_view program, std::wstring_view workingFolder) {
    if (FullPathOf(program).size() >= MAX_PATH)
        return false;
    if (workingFolder.empty())
        return true;
    return WithFinalSeparator(FullPathOf(workingFolder)).size() < MAX_PATH;
}

std::wstring ReadEnvironment(std::wstring_view name) {
    const std::wstring variable(name);
    std::wstring value;
    DWORD size = ::GetEnvironmentVariableW(variable.c_str(), nullptr, 0);
    // The value may grow between the two calls; ask again until it fits.
    while (size > 0) {
        value.assign(size, L'\0');
        const DWORD got = ::GetEnvironmentVariableW(variable.c_str(), value.data(), size);
        if (got < size) {
            value.resize(got);
            return value;
        }
        size = got;
    }
    return {};
}

std::wstring ProgramFileName() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (got == 0)
            return {};
        if (got < name.size()) {
            name.resize(got);
            break;
        }
        // Cut short: try again with more room, up to the longest path there is.
        if (name.size() >= 32768)
            return {};
        name.resize(name.size() * 2);
    }
    if (name.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + name.substr(8);
    if (name.starts_with(L"\\\\?\\"))
        return name.substr(4);
    return name;
}

}  // namespace orvane
