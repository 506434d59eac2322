#include "runtime/windows_version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/wine_windows_version.h"

namespace orvane::test {
namespace {

// The probe's exit code: 10 when it was told Windows 10 or later, 7 otherwise.
std::optional<DWORD> RunProbe(const std::wstring& exe) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &started)) {
        return std::nullopt;
    }
    const UniqueKernelHandle process(started.hProcess);
    const UniqueKernelHandle thread(started.hThread);
    DWORD code = 0;
    if (::WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process.get(), &code)) {
        return std::nullopt;
    }
    return code;
}

// The version is the one the system runs, whatever the program is told by its manifest (the
// probe has none): under Wine, the one set for the program's own name.
TEST(WindowsVersion, IsTheOneTheSystemReportsForTheProgram) {
    TempFolder folder;
    const std::wstring name =
        L"version_probe_" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    const std::wstring probe = folder / name;
    ASSERT_TRUE(
        ::CopyFileW(WindowsPathOf(ORVANE_WINDOWS_VERSION_PROBE_EXE).c_str(), probe.c_str(), FALSE));
    const DWORD asThisProgram =
        RunningWindowsGeneration() == WindowsGeneration::Windows10OrLater ? 10 : 7;
    EXPECT_EQ(RunProbe(probe), asThisProgram);
    if (!UnderWine())
        GTEST_SKIP() << "Wine's version setting is Wine's alone";
    {
        const WineReportsWindows10 windows10(name);
        ASSERT_TRUE(windows10.Applied());
        EXPECT_EQ(RunProbe(probe), 10u);
    }
    EXPECT_EQ(RunProbe(probe), asThisProgram);
}

}  // namespace
}  // namespace orvane::test
