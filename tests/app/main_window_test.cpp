// The main window's controls, its two views and the tray icon, on a real window of the
// toolkit inside the test process.
#include "app/main_window.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "app/tray_icon.h"
#include "app/ui_toolkit.h"
#include "settings/settings.h"
#include "tests/support/window_driver.h"

namespace orvane {
namespace {

using test::ClassName;
using test::WindowText;

constexpr wchar_t kFolder[] = L"C:\\Users\\Иван & Co\\Downloads\\";

TEST(InfoLabelText, ReadsAsTheUserSeesIt) {
    EXPECT_EQ(InfoLabelText(kFolder),
              L"Лобби работает в браузере.\n"
              L"Папка Загрузки вашего браузера:\n"
              L"C:\\Users\\Иван & Co\\Downloads\\\n"
              L"\n"
              L"Правила:\n"
              L"\u2022 host / lurker_1 \u2192 mednafen_p1\n"
              L"\u2022 join / lurker_2 \u2192 mednafen_p2\n"
              L"\n"
              L"Лаунчер должен находиться в папке Tarn_pvp_coop.");
}

TEST(InfoLabelText, ShowsTheFolderAsStoredOnItsOwnLine) {
    const std::wstring folders[] = {
        L"",                               // nothing settled yet
        L"D:\\Downloads",                  // hand-edited, without the final backslash
        L"\\\\server\\share\\Загрузки\\",  // a share
        L"C:\\a&b\\&&\\",                  // ampersands are not accelerator marks here
    };
    for (const std::wstring& folder : folders) {
        const std::wstring text = InfoLabelText(folder);
        const std::wstring::size_type start = text.find(L":\n") + 2;
        EXPECT_EQ(text.substr(start, folder.size() + 2), folder + L"\n\n") << folder;
    }
}

// The toolkit for as long as the object lives; windows made after it go before it.
struct ToolkitInUse {
    ToolkitInUse() { InitToolkit(); }
    ~ToolkitInUse() { ReleaseToolkit(); }
    ToolkitInUse(const ToolkitInUse&) = delete;
    ToolkitInUse& operator=(const ToolkitInUse&) = delete;
};

// The main window as start-up builds it, once a test has created it.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() { settings_.DownloadsFolder = kFolder; }

    // By number, as tools that drive the window see the controls.
    HWND Control(int number) const { return test::ControlOf(window_.Handle(), number); }
    HWND Control(ControlId control) const { return Control(NumberOf(control)); }
    std::wstring ControlText(ControlId control) const { return WindowText(Control(control)); }

    const ToolkitInUse toolkit_;
    MainWindow window_;
    Settings settings_;

    // The numbers of the controls now shown, in increasing order.
    std::vector<int> ShownControls() const {
        std::vector<int> shown;
        for (int number = 0; number <= 9; ++number) {
            if (test::IsShown(Control(number)))
                shown.push_back(number);
        }
        return shown;
    }
};

TEST_F(MainWindowTest, CreatesTheTenControlsWithTheirPlaceKindAndText) {
    ASSERT_TRUE(window_.Create(settings_));
    EXPECT_EQ(WindowText(window_.Handle()), kWindowTitle);
    EXPECT_EQ(test::ClientSize(window_.Handle()).cx, 460);
    EXPECT_EQ(test::ClientSize(window_.Handle()).cy, 220);
    struct Expected {
        int number;
        const wchar_t* className;
        LONG kind;  // BS_* for buttons, -1 for the label
        RECT rect;  // in the window's client area
        const wchar_t* text;
    };
    const Expected table[] = {
        {0, L"Static", -1, {10, 10, 450, 150}, nullptr},
        {1, L"Button", BS_PUSHBUTTON, {10, 160, 210, 190}, L"Открыть лобби"},
        {2, L"Button", BS_PUSHBUTTON, {250, 160, 450, 190}, L"Настройки"},
        {3, L"Button", BS_PUSHBUTTON, {10, 170, 110, 200}, L"Назад"},
        {4, L"Button", BS_PUSHBUTTON, {130, 170, 330, 200}, L"Выбрать папку загрузок"},
        {5, L"Button", BS_PUSHBUTTON, {10, 120, 210, 150}, L"Выбрать папку mednafen_p1"},
        {6, L"Button", BS_PUSHBUTTON, {250, 120, 450, 150}, L"Выбрать папку mednafen_p2"},
        {7,
         L"Button",
         BS_AUTOCHECKBOX,
         {10, 50, 310, 70},
         L"Открывать сайт-лобби в браузере при старте"},
        {8,
         L"Button",
         BS_AUTOCHECKBOX,
         {10, 80, 310, 100},
         L"Проверять наличие ROM (рекомендуется)"},
        {9, L"Button", BS_PUSHBUTTON, {350, 170, 450, 200}, L"Сохранить"},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.number);
        HWND control = Control(e.number);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassName(control), e.className);
        if (e.kind >= 0) {
            EXPECT_EQ(::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, e.kind);
        }
        RECT rect{};
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, window_.Handle(), reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, e.rect.left);
        EXPECT_EQ(rect.top, e.rect.top);
        EXPECT_EQ(rect.right, e.rect.right);
        EXPECT_EQ(rect.bottom, e.rect.bottom);
        if (e.text) {
            EXPECT_EQ(WindowText(control), e.text);
        }
    }
    // The label is filled in at once, and only the information view is shown.
    EXPECT_EQ(WindowText(Control(ControlId::InfoLabel)), InfoLabelText(kFolder));
    EXPECT_EQ(ShownControls(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(window_.SettingsViewShown());
}

TEST_F(MainWindowTest, CheckBoxesStartFromTheFlagsWhereAnyNonZeroValueIsOn) {
    struct Case {
        std::int64_t openBrowser, checkRom;
        int openBrowserBox, checkRomBox;
    };
    const Case cases[] = {
        {1, 0, 1, 0}, {0, 1, 0, 1}, {7, -3, 1, 1}, {0, 0, 0, 0}, {INT64_MIN, 1LL << 32, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.openBrowser << " " << c.checkRom);
        settings_.OpenBrowserOnStart = c.openBrowser;
        settings_.CheckRom = c.checkRom;
        MainWindow window;
        ASSERT_TRUE(window.Create(settings_));
        EXPECT_EQ(
            test::CheckState(test::ControlOf(window.Handle(), ControlId::OpenBrowserCheckBox)),
            c.openBrowserBox);
        EXPECT_EQ(test::CheckState(test::ControlOf(window.Handle(), ControlId::CheckRomCheckBox)),
                  c.checkRomBox);
        EXPECT_EQ(window.OpenBrowserChecked(), c.openBrowserBox == 1);
        EXPECT_EQ(window.CheckRomChecked(), c.checkRomBox == 1);
        // The boxes only show the flags; the flags keep the values read.
        EXPECT_EQ(settings_.OpenBrowserOnStart, c.openBrowser);
        EXPECT_EQ(settings_.CheckRom, c.checkRom);
    }
}

TEST_F(MainWindowTest, ViewSwitchesShowExactlyTheirControlsAndKeepTheBoxes) {
    ASSERT_TRUE(window_.Create(settings_));
    const std::vector<int> infoView{0, 1, 2};
    const std::vector<int> settingsView{0, 3, 4, 5, 6, 7, 8, 9};

    window_.ShowSettingsView(settings_);
    EXPECT_EQ(ShownControls(), settingsView);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), L"Настройки программы");
    EXPECT_TRUE(window_.SettingsViewShown());

    // The user's ticks stay through both switches, saved or not.
    ::SendMessageW(Control(ControlId::OpenBrowserCheckBox), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(Control(ControlId::CheckRomCheckBox), BM_SETCHECK, BST_UNCHECKED, 0);

    window_.ShowSettingsView(settings_);  // a second call changes nothing
    EXPECT_EQ(ShownControls(), settingsView);
    EXPECT_TRUE(window_.SettingsViewShown());

    window_.ShowInfoView(settings_);
    EXPECT_EQ(ShownControls(), infoView);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), InfoLabelText(kFolder));
    EXPECT_FALSE(window_.SettingsViewShown());
    window_.ShowInfoView(settings_);
    EXPECT_EQ(ShownControls(), infoView);

    window_.ShowSettingsView(settings_);
    EXPECT_EQ(test::CheckState(Control(ControlId::OpenBrowserCheckBox)), 0);
    EXPECT_EQ(test::CheckState(Control(ControlId::CheckRomCheckBox)), 0);
    EXPECT_FALSE(window_.OpenBrowserChecked());
    EXPECT_FALSE(window_.CheckRomChecked());
    EXPECT_EQ(settings_.OpenBrowserOnStart, 1);
    EXPECT_EQ(settings_.CheckRom, 1);
}

TEST_F(MainWindowTest, ANewDownloadsFolderShowsOnlyInTheInformationView) {
    window_.UpdateInfoLabel(settings_);  // before the label exists: nothing to do, and no harm
    ASSERT_TRUE(window_.Create(settings_));
    window_.ShowSettingsView(settings_);
    settings_.DownloadsFolder = L"E:\\Новая папка\\";
    window_.UpdateInfoLabel(settings_);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), L"Настройки программы");
    window_.ShowInfoView(settings_);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), InfoLabelText(L"E:\\Новая папка\\"));
}

bool LauncherTrayIconExists(HWND window) {
    return test::TrayIconExists(window, NumberOf(TrayIconId::Launcher));
}

// The shell restarted and forgot the icon.
void DeleteTrayIconFromOutside(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = NumberOf(TrayIconId::Launcher);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}

void BroadcastTaskbarCreated(HWND window) {
    ::SendMessageW(window, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

// The test program carries no icon resource, so both icon sources come up empty and the
// system's shared icon stands in, which nobody may destroy.
TEST_F(MainWindowTest, TheTrayIconLivesAsLongAsItsObjectEvenWithoutAProgramIcon) {
    ASSERT_TRUE(window_.Create(settings_));
    const HWND window = window_.Handle();
    EXPECT_FALSE(LoadProgramIcon());
    {
        const TrayIcon tray(window_);
        EXPECT_TRUE(LauncherTrayIconExists(window));
    }
    EXPECT_FALSE(LauncherTrayIconExists(window));
}

TEST_F(MainWindowTest, TheTrayIconComesBackWhenTheNotificationAreaIsRecreated) {
    ASSERT_TRUE(window_.Create(settings_));
    const HWND window = window_.Handle();
    {
        const TrayIcon tray(window_);
        ASSERT_TRUE(ThreadEventQueue().Empty());
        for (int restart = 0; restart < 2; ++restart) {
            DeleteTrayIconFromOutside(window);
            ASSERT_FALSE(LauncherTrayIconExists(window));
            BroadcastTaskbarCreated(window);
            EXPECT_TRUE(LauncherTrayIconExists(window)) << "restart " << restart;
        }
        // The shell's notice is the window's business alone: the program hears nothing.
        EXPECT_TRUE(ThreadEventQueue().Empty());
    }
    // A removed icon stays removed.
    BroadcastTaskbarCreated(window);
    EXPECT_FALSE(LauncherTrayIconExists(window));
}

}  // namespace
}  // namespace orvane
