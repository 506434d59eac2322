// The real launcher started again from the same program file while it runs, as the Startup
// folder and a double-click do: the second start hands over to the running launcher and
// ends with 0 before it reads config.ini; a launcher of another folder runs on untouched;
// a launcher that was killed blocks no later start.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <optional>
#include <string>

#include "tests/e2e/shell_fixture.h"

namespace orvane::test {
namespace {

constexpr int kTickMs = static_cast<int>(kScanIntervalMs);

// A launcher in a folder of its own, with its config.ini and downloads folder, the lobby
// page closed, its window ready.
struct RunningCopy {
    RunningCopy() {
        shell.WriteSettings("0", "1");
        if (!shell.Start())
            return;
        window = shell.Launcher().MainWindow();
        if (window && !WaitUntil([&] { return IsShown(ControlOf(window, ControlId::InfoLabel)); }))
            window = nullptr;
    }
    ~RunningCopy() {
        if (window && shell.Launcher().WaitForExit(0) == std::nullopt)
            PostClose(window);
        shell.Launcher().WaitForExit(5000);
    }
    std::wstring ProgramFile() const { return shell.Program() + L"OrvanePvPLauncher.exe"; }

    ShellFixture shell;
    HWND window = nullptr;
};

// Starts the program file again, as the player would, in its own folder: the exit code of
// that start once it has ended, or nothing when it runs on.
std::optional<DWORD> StartAgain(const std::wstring& programFile, const std::wstring& folder) {
    LauncherProcess again;
    if (!again.StartInstalled(programFile, folder))
        return std::nullopt;
    return again.WaitForExit(15000);
}

bool Shown(HWND window) {
    return ::IsWindowVisible(window) && !::IsIconic(window);
}

TEST(SecondStart, ShowsTheRunningLauncherAndEndsWithZeroWhileAnotherFolderRunsOn) {
    RunningCopy other;  // B, from another folder: hidden in the tray, and left so
    ASSERT_NE(other.window, nullptr);
    PostTrayNotification(other.window, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(other.window); }, 5000));

    struct Case {
        const char* state;  // of the running launcher, A
        std::function<bool(HWND)> enter;
        std::function<std::wstring(const std::wstring&)> startedAs;
    };
    const auto same = [](const std::wstring& file) { return file; };
    const auto hide = [](HWND w) {
        PostTrayNotification(w, 0, WM_LBUTTONDOWN);
        return WaitUntil([&] { return !::IsWindowVisible(w); }, 5000);
    };
    const Case cases[] = {
        {"shown", [](HWND) { return true; }, same},
        {"minimised",
         [](HWND w) {
             ::PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
             return WaitUntil([&] { return ::IsIconic(w) != FALSE; }, 5000);
         },
         same},
        {"hidden in the tray", hide, same},
        {"hidden, started by the short name", hide,
         [](const std::wstring& file) {
             wchar_t shortName[MAX_PATH] = {};
             const DWORD n = ::GetShortPathNameW(file.c_str(), shortName, MAX_PATH);
             return n > 0 && n < MAX_PATH ? std::wstring(shortName, n) : file;
         }},
        {"hidden, started in other letter case", hide,
         [](const std::wstring& file) {
             std::wstring lower = file;
             for (wchar_t& c : lower)
                 c = static_cast<wchar_t>(std::towlower(c));
             return lower;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        RunningCopy first;
        ASSERT_NE(first.window, nullptr);
        ASSERT_TRUE(c.enter(first.window));
        // A start that went on would write config.ini again at once.
        ASSERT_TRUE(::DeleteFileW(first.shell.SettingsFile().c_str()));

        EXPECT_EQ(StartAgain(c.startedAs(first.ProgramFile()), first.shell.Program()),
                  std::optional<DWORD>(0));
        EXPECT_TRUE(WaitUntil([&] { return Shown(first.window); }, 5000));
        EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == first.window; }, 5000));
        EXPECT_FALSE(FileExists(first.shell.SettingsFile()));
        EXPECT_EQ(StandInRecord(first.shell.StandInCmd()), "");  // nor opened the lobby page

        // The launcher knows its window is shown: the next tray press hides it.
        PostTrayNotification(first.window, 0, WM_LBUTTONDOWN);
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(first.window); }, 5000));
        EXPECT_FALSE(::IsWindowVisible(other.window));
        EXPECT_EQ(other.shell.Launcher().WaitForExit(0), std::nullopt);
    }
}

// While the running launcher shows a box, its loop waits for the box: the box is what comes
// forward, and the window stays as it was.
TEST(SecondStart, WhileTheRunningLauncherShowsABoxBringsTheBoxForward) {
    RunningCopy other;
    ASSERT_NE(other.window, nullptr);
    RunningCopy first;
    ASSERT_NE(first.window, nullptr);
    PostTrayNotification(first.window, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(first.window); }, 5000));
    WriteBytes(first.shell.Downloads() + L"host_broken.bat",
               "@echo off\r\necho no program here\r\n");
    const auto box = WaitForMessageBox(first.shell.Launcher().ProcessId(), 3 * kTickMs);
    ASSERT_TRUE(box.has_value());
    // The player looks at the other launcher meanwhile.
    PostTrayNotification(other.window, 0, WM_LBUTTONDOWN);  // hides it
    PostTrayNotification(other.window, 0, WM_LBUTTONDOWN);  // and shows it in front
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == other.window; }, 5000));

    EXPECT_EQ(StartAgain(first.ProgramFile(), first.shell.Program()), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == box->window; }, 5000));
    EXPECT_TRUE(::IsWindow(box->window));
    EXPECT_FALSE(::IsWindowVisible(first.window));
    EXPECT_TRUE(Shown(other.window));

    PressOk(box->window);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }, 5000));
    // Nothing was left waiting to show the window once the box closed.
    ::Sleep(500);
    EXPECT_FALSE(::IsWindowVisible(first.window));
    EXPECT_EQ(other.shell.Launcher().WaitForExit(0), std::nullopt);
}

TEST(SecondStart, AStartAfterTheLauncherWasKilledRuns) {
    RunningCopy first;
    ASSERT_NE(first.window, nullptr);
    first.shell.Launcher().Kill();
    first.window = nullptr;

    LauncherProcess again;
    ASSERT_TRUE(again.StartInstalled(first.ProgramFile(), first.shell.Program()));
    HWND window = again.MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(again.WaitForExit(0), std::nullopt);
    PostClose(window);
    EXPECT_EQ(again.WaitForExit(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace orvane::test
