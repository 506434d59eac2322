// The real launcher's window driven from outside: its two views, Save, the tray icon and
// closing. Screenshots of both views are saved when ORVANE_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/e2e/shell_fixture.h"

namespace orvane::test {
namespace {

constexpr wchar_t kSettingsHeading[] = L"Настройки программы";

class ShellWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        shell_.WriteSettings("0", "1");
        ASSERT_TRUE(shell_.Start());
        window_ = shell_.Launcher().MainWindow();
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return IsShown(Control(2)); }));
    }
    void TearDown() override {
        if (window_)
            PostClose(window_);
        shell_.Launcher().WaitForExit(5000);
    }

    HWND Control(int number) const { return ControlOf(window_, number); }

    std::vector<int> ShownControls() const {
        std::vector<int> shown;
        for (int number = 0; number <= 9; ++number) {
            if (IsShown(Control(number)))
                shown.push_back(number);
        }
        return shown;
    }

    // Presses the button and waits until the view it leads to is shown.
    void SwitchView(int button, const std::vector<int>& expected) {
        Click(Control(button));
        EXPECT_TRUE(WaitUntil([&] { return ShownControls() == expected; }, 5000))
            << "after pressing " << button;
    }

    std::string SettingsBytes() const { return ReadBytes(shell_.SettingsFile()); }

    ShellFixture shell_;
    HWND window_ = nullptr;
    const std::vector<int> infoView_{0, 1, 2};
    const std::vector<int> settingsView_{0, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(ShellWindow, OpensCentredWithTheInformationViewAndTheSettingsRead) {
    const SIZE client = ClientSize(window_);
    EXPECT_EQ(client.cx, 460);
    EXPECT_EQ(client.cy, 220);
    const RECT outer = OuterRect(window_);
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(outer.left, (screenWidth - std::min<int>(outer.right - outer.left, screenWidth)) / 2);
    EXPECT_EQ(outer.top,
              (screenHeight - std::min<int>(outer.bottom - outer.top, screenHeight)) / 2);

    const LONG style = ::GetWindowLongW(window_, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(WindowText(window_), kWindowTitle);

    EXPECT_EQ(ShownControls(), infoView_);
    EXPECT_EQ(WindowText(Control(0)),
              L"Лобби работает в браузере.\n"
              L"Папка Загрузки вашего браузера:\n" +
                  shell_.Downloads() +
                  L"\n\n"
                  L"Правила:\n"
                  L"\u2022 host / lurker_1 \u2192 mednafen_p1\n"
                  L"\u2022 join / lurker_2 \u2192 mednafen_p2\n"
                  L"\n"
                  L"Лаунчер должен находиться в папке Tarn_pvp_coop.");
    EXPECT_EQ(CheckState(Control(7)), 0);  // OpenBrowserOnStart = 0
    EXPECT_EQ(CheckState(Control(8)), 1);  // CheckRom = 1
}

TEST_F(ShellWindow, TickedBoxesChangeNothingUntilSave) {
    const std::string before = SettingsBytes();
    SwitchView(2, settingsView_);
    EXPECT_EQ(WindowText(Control(0)), kSettingsHeading);

    Click(Control(7));
    Click(Control(8));
    ASSERT_TRUE(
        WaitUntil([&] { return CheckState(Control(7)) == 1 && CheckState(Control(8)) == 0; }));

    SwitchView(3, infoView_);
    EXPECT_EQ(WindowText(Control(0)).find(L"Лобби работает в браузере."), 0u);
    // The boxes keep what the user ticked while the view is away.
    SwitchView(2, settingsView_);
    EXPECT_EQ(CheckState(Control(7)), 1);
    EXPECT_EQ(CheckState(Control(8)), 0);

    // Closing in the settings view ends the program at once, without saving.
    PostClose(window_);
    window_ = nullptr;
    EXPECT_EQ(shell_.Launcher().WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(ShellWindow, SaveWritesTheBoxesAndConfirms) {
    SwitchView(2, settingsView_);
    Click(Control(7));
    Click(Control(8));
    ASSERT_TRUE(
        WaitUntil([&] { return CheckState(Control(7)) == 1 && CheckState(Control(8)) == 0; }));
    Click(Control(9));

    const auto box = WaitForMessageBox(shell_.Launcher().ProcessId());
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Настройки");
    EXPECT_EQ(box->text, L"Настройки сохранены");
    EXPECT_EQ(ShownIcon(*box), 64);
    EXPECT_EQ(SettingsBytes(),
              SettingsFileText(shell_.Downloads(), shell_.Program() + L"mednafen_p1\\",
                               shell_.Program() + L"mednafen_p2\\", "1", "0"));
    PressOk(box->window);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
    EXPECT_EQ(ShownControls(), settingsView_);
}

TEST_F(ShellWindow, SaveThatCannotWriteTheFileSaysSo) {
    const std::string before = SettingsBytes();
    ASSERT_TRUE(::SetFileAttributesW(shell_.SettingsFile().c_str(), FILE_ATTRIBUTE_READONLY));
    SwitchView(2, settingsView_);
    Click(Control(7));
    ASSERT_TRUE(WaitUntil([&] { return CheckState(Control(7)) == 1; }));
    Click(Control(9));

    const auto box = WaitForMessageBox(shell_.Launcher().ProcessId());
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Ошибка");
    EXPECT_EQ(box->text, L"Не удалось сохранить настройки в файл config.ini.");
    EXPECT_EQ(ShownIcon(*box), 16);
    PressOk(box->window);
    EXPECT_EQ(SettingsBytes(), before);
    ::SetFileAttributesW(shell_.SettingsFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ShellWindow, TrayLeftPressHidesAndShowsTheWindowAsItWas) {
    const auto visible = [&] { return ::IsWindowVisible(window_) != FALSE; };

    PostTrayNotification(window_, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return !visible(); }, 5000));
    // Right presses, releases and the double-click notice do nothing.
    for (const UINT message : {UINT{WM_RBUTTONDOWN}, UINT{WM_RBUTTONDBLCLK}, UINT{WM_LBUTTONUP},
                               UINT{WM_LBUTTONDBLCLK}}) {
        PostTrayNotification(window_, 0, message);
    }
    ASSERT_TRUE(WaitUntilHandled(window_));
    EXPECT_FALSE(visible());
    PostTrayNotification(window_, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil(visible, 5000));
    EXPECT_FALSE(::IsIconic(window_));
    EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == window_; }, 5000));

    // Minimised by the user, hidden and shown again through the tray: still minimised.
    ::PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(window_) != FALSE; }, 5000));
    PostTrayNotification(window_, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return !visible(); }, 5000));
    PostTrayNotification(window_, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil(visible, 5000));
    EXPECT_TRUE(::IsIconic(window_));
    // The view is not touched by hiding.
    EXPECT_EQ(ShownControls().front(), 0);
}

TEST_F(ShellWindow, TrayIconComesBackWhenTheNotificationAreaIsRecreated) {
    ASSERT_TRUE(WaitUntil([&] { return TrayIconExists(window_, 0); }));
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = 0;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(TrayIconExists(window_, 0));

    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window_, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                          SMTO_ABORTIFHUNG, 5000, &result);
    EXPECT_TRUE(WaitUntil([&] { return TrayIconExists(window_, 0); }, 5000));
    // The program runs on as before.
    SwitchView(2, settingsView_);
}

TEST_F(ShellWindow, ClosingEndsWithZeroAndRemovesTheTrayIcon) {
    ASSERT_TRUE(WaitUntil([&] { return TrayIconExists(window_, 0); }));
    HWND closed = window_;
    PostClose(window_);
    window_ = nullptr;
    EXPECT_EQ(shell_.Launcher().WaitForExit(), std::optional<DWORD>(0));
    EXPECT_FALSE(TrayIconExists(closed, 0));
}

// Hands the window's place on the screen to whoever takes the picture (as "width height
// x y" in <folder>\<view>.rect) and waits until <folder>\<view>.taken says it is done.
bool HaveViewPictured(HWND window, const std::wstring& folder, const std::string& view) {
    ::Sleep(1000);  // let the window paint
    const RECT rect = OuterRect(window);
    const std::wstring name = folder + FromUtf8(view);
    WriteBytes(name + L".rect", std::to_string(rect.right - rect.left) + " " +
                                    std::to_string(rect.bottom - rect.top) + " " +
                                    std::to_string(rect.left) + " " + std::to_string(rect.top) +
                                    "\n");
    return WaitUntil([&] { return FileExists(name + L".taken"); }, 60000);
}

// Not a check: pictures of both views for the documentation, taken only when
// ORVANE_SCREENSHOT_DIR names a folder (scripts/screenshots.sh sets it and takes them).
TEST(ShellScreenshots, BothViews) {
    wchar_t target[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"ORVANE_SCREENSHOT_DIR", target, MAX_PATH) == 0) {
        GTEST_SKIP() << "ORVANE_SCREENSHOT_DIR is not set";
    }
    const std::wstring pictures = WindowsPathOf(ToUtf8(target)) + L"\\";

    // A downloads folder where a user's would be.
    wchar_t profile[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    const std::wstring downloads = std::wstring(profile) + L"\\Downloads\\";
    MakeFolder(downloads);
    ShellFixture shell;
    MakeFolder(shell.Program());
    WriteBytes(shell.SettingsFile(),
               SettingsFileText(downloads, shell.Program() + L"mednafen_p1\\",
                                shell.Program() + L"mednafen_p2\\", "0", "1"));
    ASSERT_TRUE(shell.Start());
    HWND window = shell.Launcher().MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(ControlOf(window, 2)); }));
    EXPECT_TRUE(HaveViewPictured(window, pictures, "info"));

    Click(ControlOf(window, 2));
    ASSERT_TRUE(WaitUntil([&] { return IsShown(ControlOf(window, 9)); }));
    EXPECT_TRUE(HaveViewPictured(window, pictures, "settings"));
    PostClose(window);
    EXPECT_EQ(shell.Launcher().WaitForExit(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace orvane::test
