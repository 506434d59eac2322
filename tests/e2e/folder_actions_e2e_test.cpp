// The settings view's three folder buttons on the real launcher with the real folder dialog:
// what each asks, that cancelling changes nothing, and how a new downloads folder is saved,
// confirmed and watched. What the buttons store, save and say for every answer is tested
// with a scripted chooser in tests/settings/folder_actions_test.cpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/shell_state.h"
#include "app/toolkit_ids.h"
#include "tests/support/wine_windows_version.h"
#include "tests/e2e/shell_fixture.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/launcher_process.h"
#include "tests/support/settings_file.h"
#include "tests/support/window_driver.h"

namespace orvane::test {
namespace {

// The launcher's scan interval.
constexpr int kTickMs = static_cast<int>(kScanIntervalMs);

std::string LobbyFile(std::string_view marker) {
    return "@echo off\r\nmednafen_p1.exe -connect 127.0.0.1 " + std::string(marker) +
           " games\\game.cue\r\n";
}

struct FolderButton {
    ControlId control;
    const wchar_t* prompt;
    const wchar_t* confirmation;
};

const FolderButton kDownloadsButton = {ControlId::DownloadsFolderButton,
                                       L"Выберите папку загрузок браузера:",
                                       L"Папка загрузок изменена на:\n"};
const FolderButton kP1Button = {ControlId::P1FolderButton,
                                L"Выберите папку mednafen_p1 (где лежит mednafen_p1.exe и games):",
                                L"Папка mednafen_p1 изменена на:\n"};
const FolderButton kP2Button = {ControlId::P2FolderButton,
                                L"Выберите папку mednafen_p2 (где лежит mednafen_p2.exe и games):",
                                L"Папка mednafen_p2 изменена на:\n"};

// A launcher whose emulator copies are stand-ins that record each start, with the lobby
// page switched off and the settings view shown.
class FolderActionsE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolder(downloads_);
        MakeFolder(p2_);
        const std::wstring p1Games = program_ + L"mednafen_p1\\games\\";
        MakeFolder(p1Games);
        WriteBytes(p1Games + L"game.cue", "FILE \"game.bin\" BINARY\r\n");
        InstallStandIn(program_ + L"mednafen_p1\\mednafen_p1.exe");
        InstallStandIn(program_ + L"cmd.exe");
    }

    // config.ini as the launcher writes it, with the lobby page off and the ROM check on.
    std::string Saved(const std::wstring& downloads, const std::wstring& p1,
                      const std::wstring& p2) const {
        return SettingsFileText(downloads, p1, p2, "0", "1");
    }

    void StartInSettingsView(const std::string& settingsFile) {
        WriteBytes(SettingsFile(), settingsFile);
        ASSERT_TRUE(launcher_.Start(program_, program_));
        window_ = launcher_.MainWindow();
        ASSERT_NE(window_, nullptr);
        // The window shows before its controls are created.
        ASSERT_TRUE(
            WaitUntil([&] { return IsShown(ControlOf(window_, ControlId::SettingsButton)); }));
        Click(ControlOf(window_, ControlId::SettingsButton));
        ASSERT_TRUE(
            WaitUntil([&] { return IsShown(ControlOf(window_, ControlId::P1FolderButton)); }));
    }

    // Presses the button and waits for its folder dialog, checking the prompt.
    HWND OpenDialog(const FolderButton& button) {
        Click(ControlOf(window_, button.control));
        const auto dialog = WaitForFolderDialog(launcher_.ProcessId());
        if (!dialog)
            return nullptr;
        EXPECT_EQ(dialog->prompt, button.prompt);
        return dialog->window;
    }

    // Presses the button and types the folder into its dialog; returns the confirmation.
    // Wine's first folder dialog of a launcher takes no selection at all; the driver then
    // cancels, which changes nothing and shows nothing, and the button is pressed again, as a
    // user would.
    std::optional<MessageBoxInfo> ChooseNewFolder(const FolderButton& button,
                                                  const std::wstring& folder) {
        for (int attempt = 0; attempt < kFolderDialogTries; ++attempt) {
            HWND dialog = OpenDialog(button);
            if (!dialog)
                break;
            if (AnswerFolderDialog(dialog, folder))
                return MessageBox(10000);
        }
        return std::nullopt;
    }

    static void WaitClosed(HWND window) {
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(window); }, 10000));
    }

    static void ExpectConfirmation(const MessageBoxInfo& box, const FolderButton& button,
                                   const std::wstring& folder) {
        EXPECT_EQ(box.title, L"Инфо");
        EXPECT_EQ(box.text, button.confirmation + folder);
        EXPECT_EQ(ShownIcon(box), 64);
    }

    std::optional<MessageBoxInfo> MessageBox(int timeoutMs) {
        return WaitForMessageBox(launcher_.ProcessId(), timeoutMs);
    }

    std::string P1Record() const {
        return StandInRecord(program_ + L"mednafen_p1\\mednafen_p1.exe");
    }

    std::wstring SettingsFile() const { return program_ + L"config.ini"; }

    TempFolder root_;
    const std::wstring program_ = root_ / L"Tarn_pvp_coop\\";
    const std::wstring downloads_ = root_ / L"Downloads\\";
    const std::wstring p1_ = program_ + L"mednafen_p1\\";
    const std::wstring p2_ = program_ + L"mednafen_p2\\";
    LauncherProcess launcher_;
    HWND window_ = nullptr;
};

TEST_F(FolderActionsE2eTest, CancelOrTheSameFolderChangesNothing) {
    // Any save would drop the comment.
    const std::string file = Saved(downloads_, p1_, p2_) + "; kept while nothing is saved\r\n";
    StartInSettingsView(file);

    for (const FolderButton& button : {kDownloadsButton, kP1Button, kP2Button}) {
        SCOPED_TRACE(testing::PrintToString(button.prompt));
        HWND dialog = OpenDialog(button);
        ASSERT_NE(dialog, nullptr);
        PressCancel(dialog);
        WaitClosed(dialog);
        // A box would come as the dialog closes, and would stay: the next dialog could not
        // open behind it, and the last one is waited for below.
        EXPECT_FALSE(MessageBox(0).has_value());

        // The dialog opens at the folder now set; taking it as it is changes nothing.
        dialog = OpenDialog(button);
        ASSERT_NE(dialog, nullptr);
        PressOk(dialog);
        WaitClosed(dialog);
        EXPECT_FALSE(MessageBox(0).has_value());
    }
    EXPECT_FALSE(MessageBox(1000).has_value());
    EXPECT_EQ(ReadBytes(SettingsFile()), file);
}

TEST_F(FolderActionsE2eTest, NewDownloadsFolderIsWatchedFromWhatItHoldsNow) {
    const std::wstring newDownloads = root_ / L"New downloads\\";
    MakeFolder(newDownloads);
    WriteBytes(newDownloads + L"host_old.bat", LobbyFile("old-file"));
    StartInSettingsView(Saved(downloads_, p1_, p2_));

    const auto box = ChooseNewFolder(kDownloadsButton, newDownloads);
    ASSERT_TRUE(box.has_value());
    ExpectConfirmation(*box, kDownloadsButton, newDownloads);
    // Saved before the confirmation shows.
    EXPECT_EQ(ReadBytes(SettingsFile()), Saved(newDownloads, p1_, p2_));
    // Matches downloaded while the player reads the confirmation start once it is closed;
    // the old folder is no longer watched.
    WriteBytes(newDownloads + L"host_new.bat", LobbyFile("new-file"));
    WriteBytes(downloads_ + L"host_stale.bat", LobbyFile("stale-file"));
    ASSERT_TRUE(PostTimerAndWait(window_, NumberOf(TimerId::Scan)));  // a tick while it is open
    EXPECT_EQ(P1Record().find("new-file"), std::string::npos);
    PressOk(box->window);
    WaitClosed(box->window);

    EXPECT_TRUE(
        WaitUntil([&] { return P1Record().find("new-file") != std::string::npos; }, 4 * kTickMs));
    // The tick that started it saw the file that was already there, and left it alone.
    EXPECT_EQ(P1Record().find("old-file"), std::string::npos);
    EXPECT_EQ(P1Record().find("stale-file"), std::string::npos);
    EXPECT_TRUE(FileExists(newDownloads + L"host_old.bat"));
    EXPECT_TRUE(FileExists(downloads_ + L"host_stale.bat"));
    EXPECT_FALSE(MessageBox(0).has_value());
}

// A match on its way when the downloads folder changes finishes in the folder it came from,
// and the new folder's files start too. The file on its way waits for the player's word on
// its unrecorded origin, a wait no clock ends while the folder dialog is open.
TEST_F(FolderActionsE2eTest, AFileOnItsWayWhenTheFolderChangesStartsThere) {
    // Only this test's launcher is told so: others started meanwhile stay on Windows 7.
    const std::wstring launcherName = LauncherNameOfItsOwn();
    const WineReportsWindows10 windows10(launcherName);
    launcher_.UseInstalledName(launcherName);
    const std::wstring newDownloads = root_ / L"New downloads\\";
    MakeFolder(newDownloads);
    StartInSettingsView(Saved(downloads_, p1_, p2_));

    const std::wstring waiting = downloads_ + L"host_waiting.bat";
    WriteBytes(waiting + L":Zone.Identifier",
               "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=about:internet\r\n");
    WriteBytes(waiting, LobbyFile("waiting-file"));
    const HWND question =
        WaitForTopWindow(launcher_.ProcessId(), L"#32770", L"Запустить матч?", 4 * kTickMs);
    ASSERT_NE(question, nullptr);

    // The question stays open meanwhile: the confirmation is told apart by its title.
    HWND confirmation = nullptr;
    for (int attempt = 0; attempt < kFolderDialogTries && !confirmation; ++attempt) {
        HWND dialog = OpenDialog(kDownloadsButton);
        ASSERT_NE(dialog, nullptr);
        if (AnswerFolderDialog(dialog, newDownloads))
            confirmation = WaitForTopWindow(launcher_.ProcessId(), L"#32770", L"Инфо", 10000);
    }
    ASSERT_NE(confirmation, nullptr);
    WriteBytes(newDownloads + L"host_new.bat", LobbyFile("new-file"));
    PressOk(confirmation);
    WaitClosed(confirmation);
    ::PostMessageW(question, WM_COMMAND, IDYES, 0);
    WaitClosed(question);

    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string record = P1Record();
            return record.find("waiting-file") != std::string::npos &&
                   record.find("new-file") != std::string::npos;
        },
        4 * kTickMs));
    EXPECT_FALSE(FileExists(waiting));
    EXPECT_FALSE(FileExists(newDownloads + L"host_new.bat"));
    // One start each: a tick after both started starts nothing more.
    ASSERT_TRUE(PostTimerAndWait(window_, NumberOf(TimerId::Scan)));
    const std::string record = P1Record();
    EXPECT_EQ(record.find("waiting-file"), record.rfind("waiting-file"));
    EXPECT_EQ(record.find("new-file"), record.rfind("new-file"));
    EXPECT_FALSE(MessageBox(0).has_value());
}

}  // namespace
}  // namespace orvane::test
