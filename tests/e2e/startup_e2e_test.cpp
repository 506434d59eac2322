// The real launcher from start to end: the refusal to run without a downloads folder, the
// Downloads folder that Windows knows taken at the first start, and the lobby page opened at
// start.
#include <gtest/gtest.h>

#include "tests/e2e/shell_fixture.h"
#include "tests/support/known_folder.h"

namespace orvane::test {
namespace {

TEST(Startup, WithoutADownloadsFolderShowsTheErrorOnlyAndExitsWithZero) {
    ShellFixture shell;
    // No config.ini, and Windows names a Downloads folder that is not there just now (a drive
    // not yet mounted): the folder dialog asks, and the profile's own Downloads folder is not
    // taken (and saved) in its place.
    const std::wstring profile = shell.Root() / L"profile";
    MakeFolder(profile + L"\\Downloads");
    const DownloadsKnownFolder known(shell.Root() / L"not mounted\\Downloads");
    ASSERT_TRUE(shell.Start({{L"USERPROFILE", profile}}));
    LauncherProcess& launcher = shell.Launcher();

    const auto dialog = WaitForFolderDialog(launcher.ProcessId(), 20000);
    ASSERT_TRUE(dialog.has_value());
    PressCancel(dialog->window);

    const auto box = WaitForMessageBox(launcher.ProcessId(), 10000);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Ошибка");
    EXPECT_EQ(box->text, L"Не удалось определить папку загрузок.");
    EXPECT_EQ(ShownIcon(*box), 16);
    EXPECT_EQ(box->owner, nullptr);
    EXPECT_EQ(launcher.MainWindow(300), nullptr);

    PressOk(box->window);
    EXPECT_EQ(launcher.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(launcher.MainWindow(0), nullptr);
    EXPECT_EQ(StandInRecord(shell.StandInCmd()), "");
}

// A player who moved the Downloads folder (Properties, Location) has the moved one watched
// from the first start, not the profile's old one.
TEST(Startup, FirstStartWatchesTheDownloadsFolderWindowsKnows) {
    ShellFixture shell;
    const std::wstring profile = shell.Root() / L"profile";
    const std::wstring profileDownloads = profile + L"\\Downloads\\";
    const std::wstring moved = shell.Root() / L"D drive\\Загрузки\\";
    MakeFolder(profileDownloads);
    MakeFolder(moved);
    const std::wstring p1 = shell.Program() + L"mednafen_p1\\";
    MakeFolder(p1 + L"games\\");
    WriteBytes(p1 + L"games\\game.cue", "FILE \"game.bin\" BINARY\r\n");
    InstallStandIn(p1 + L"mednafen_p1.exe");
    const DownloadsKnownFolder known(moved);

    ASSERT_TRUE(shell.Start({{L"USERPROFILE", profile}}));
    HWND window = shell.Launcher().MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(ControlOf(window, ControlId::InfoLabel)); }));
    EXPECT_NE(WindowText(ControlOf(window, ControlId::InfoLabel)).find(moved), std::wstring::npos);
    EXPECT_EQ(ReadBytes(shell.SettingsFile()),
              SettingsFileText(moved, p1, shell.Program() + L"mednafen_p2\\", "1", "1"));

    const std::string lobbyFile =
        "@echo off\r\nmednafen_p1.exe -connect moved-folder games\\game.cue\r\n";
    WriteBytes(profileDownloads + L"host_old_place.bat", lobbyFile);
    WriteBytes(moved + L"host_match.bat", lobbyFile);
    EXPECT_TRUE(WaitUntil([&] { return !StandInRecord(p1 + L"mednafen_p1.exe").empty(); }));
    EXPECT_FALSE(FileExists(moved + L"host_match.bat"));
    EXPECT_TRUE(FileExists(profileDownloads + L"host_old_place.bat"));
    EXPECT_EQ(RecordedStarts(StandInRecord(p1 + L"mednafen_p1.exe")), 1);
    PostClose(window);
    EXPECT_EQ(shell.Launcher().WaitForExit(), std::optional<DWORD>(0));
}

TEST(Startup, OpensTheLobbyPageOnceWhenTheFlagIsOn) {
    struct Case {
        const char* openBrowser;  // as written in config.ini
        int starts;
    };
    const Case cases[] = {{"1", 1}, {"-1", 1}, {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openBrowser);
        ShellFixture shell;
        shell.WriteSettings(c.openBrowser, "1");
        ASSERT_TRUE(shell.Start());
        HWND window = shell.Launcher().MainWindow();
        ASSERT_NE(window, nullptr);
        if (c.starts > 0) {
            ASSERT_TRUE(WaitUntil([&] { return !StandInRecord(shell.StandInCmd()).empty(); }));
        }
        // Past a scan: the page is opened at start only, never again by itself.
        ASSERT_TRUE(PostTimerAndWait(window, NumberOf(TimerId::Scan)));
        const std::string record = StandInRecord(shell.StandInCmd());
        EXPECT_EQ(RecordedStarts(record), c.starts) << record;
        if (c.starts > 0) {
            // The interpreter starts in the launcher's own current folder.
            const std::wstring program = shell.Program();
            const std::string folder = ToUtf8(program.substr(0, program.size() - 1));
            EXPECT_EQ(record, LobbyCommandLine() + "\n" + folder + "\n\n");
        }
        EXPECT_EQ(CheckState(ControlOf(window, 7)), c.starts > 0 ? 1 : 0);
        PostClose(window);
        EXPECT_EQ(shell.Launcher().WaitForExit(), std::optional<DWORD>(0));
    }
}

TEST(Startup, TheLobbyButtonOpensThePageOnEachPress) {
    ShellFixture shell;
    shell.WriteSettings("0", "1");
    ASSERT_TRUE(shell.Start());
    HWND window = shell.Launcher().MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(ControlOf(window, 1)); }));
    for (int press = 1; press <= 2; ++press) {
        Click(ControlOf(window, 1));
        EXPECT_TRUE(
            WaitUntil([&] { return RecordedStarts(StandInRecord(shell.StandInCmd())) == press; }));
    }
    const std::string record = StandInRecord(shell.StandInCmd());
    EXPECT_EQ(record.substr(0, record.find('\n')), LobbyCommandLine());
    PostClose(window);
    EXPECT_EQ(shell.Launcher().WaitForExit(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace orvane::test
