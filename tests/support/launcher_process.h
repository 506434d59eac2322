#pragma once
// The real launcher .exe, started from a test in a folder of its own.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/unique_handles.h"

namespace orvane::test {

// The built launcher as the Windows side sees it, or the program file that the variable
// ORVANE_TEST_LAUNCHER names (an earlier build, to compare with).
std::wstring BuiltLauncherExe();

// A launcher file name that no other test program uses meanwhile: what Wine keeps per program
// name (the Windows version it reports) reaches only the launcher installed under it.
std::wstring LauncherNameOfItsOwn();

class LauncherProcess {
  public:
    using Environment = std::vector<std::pair<std::wstring, std::wstring>>;

    LauncherProcess() = default;
    ~LauncherProcess();  // ends the process if it still runs
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    // The program file Start installs instead of the built launcher (an earlier build, to
    // compare with).
    void UseProgramFile(std::wstring programFile) { programFile_ = std::move(programFile); }
    // The file name Start installs it under instead of OrvanePvPLauncher.exe.
    void UseInstalledName(std::wstring name) { installedName_ = std::move(name); }

    // Copies the launcher into programFolder (as OrvanePvPLauncher.exe, or the name given to
    // UseInstalledName) and starts it there
    // with currentFolder as its working folder and the variables set or replaced (an empty
    // value removes the variable). False when it could not be started.
    bool Start(const std::wstring& programFolder, const std::wstring& currentFolder,
               const Environment& environment = {});
    // Starts a program file that is in place already (another launcher's, under whatever
    // name the player uses for it), with currentFolder as its working folder.
    bool StartInstalled(const std::wstring& programFile, const std::wstring& currentFolder,
                        const Environment& environment = {});
    // The program file the last start ran.
    const std::wstring& InstalledExe() const { return installedExe_; }

    DWORD ProcessId() const { return processId_; }
    // The launcher's main window ("Orvane PvP Launcher"), waiting for it to appear.
    HWND MainWindow(int timeoutMs = 15000) const;
    // The exit code once the process has ended within the time, else nothing.
    std::optional<DWORD> WaitForExit(int timeoutMs = 15000);
    void Kill();

    // The most memory the running launcher has held so far (its peak resident set, KiB),
    // read from the Linux side of Wine; nothing where that cannot be read (on Windows).
    std::optional<std::size_t> PeakMemoryKb() const;

  private:
    std::wstring programFile_;
    std::wstring installedName_;
    std::wstring installedExe_;
    UniqueKernelHandle process_;
    DWORD processId_ = 0;
};

}  // namespace orvane::test
