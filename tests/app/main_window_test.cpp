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

std::wstring ControlText(ControlId control) {
    return WindowText(test::ControlOf(WindowHandle(WindowId::Main), control));
}

// A main window of the toolkit with the ten controls, as start-up builds it.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings_.DownloadsFolder = kFolder;
        InitToolkit();
        ASSERT_NE(NewWindow(WindowId::Main, 0, 0, 460, 220, kWindowTitle,
                            kWindowCaption | kWindowMinimizeBox | kCenterOnScreen),
                  nullptr);
    }
    void TearDown() override { ReleaseToolkit(); }

    // By number, as tools that drive the window see the controls.
    static HWND Control(int number) {
        return test::ControlOf(WindowHandle(WindowId::Main), number);
    }
    static HWND Control(ControlId control) { return Control(NumberOf(control)); }

    ShellState shell_;
    Settings settings_;

    // The numbers of the controls now shown, in increasing order.
    static std::vector<int> ShownControls() {
        std::vector<int> shown;
        for (int number = 0; number <= 9; ++number) {
            if (test::IsShown(Control(number)))
                shown.push_back(number);
        }
        return shown;
    }
};

TEST_F(MainWindowTest, CreatesTheTenControlsWithTheirPlaceKindAndText) {
    CreateControls(shell_, settings_);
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
        ::MapWindowPoints(nullptr, WindowHandle(WindowId::Main), reinterpret_cast<POINT*>(&rect),
                          2);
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
    EXPECT_EQ(shell_.SettingsViewShown, false);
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
        ReleaseToolkit();
        InitToolkit();
        NewWindow(WindowId::Main, 0, 0, 460, 220, kWindowTitle, kWindowCaption);
        CreateControls(shell_, settings_);
        EXPECT_EQ(test::CheckState(Control(ControlId::OpenBrowserCheckBox)), c.openBrowserBox);
        EXPECT_EQ(test::CheckState(Control(ControlId::CheckRomCheckBox)), c.checkRomBox);
        // The boxes only show the flags; the flags keep the values read.
        EXPECT_EQ(settings_.OpenBrowserOnStart, c.openBrowser);
        EXPECT_EQ(settings_.CheckRom, c.checkRom);
    }
}

TEST_F(MainWindowTest, ViewSwitchesShowExactlyTheirControlsAndKeepTheBoxes) {
    CreateControls(shell_, settings_);
    const std::vector<int> infoView{0, 1, 2};
    const std::vector<int> settingsView{0, 3, 4, 5, 6, 7, 8, 9};

    ShowSettingsView(shell_, settings_);
    EXPECT_EQ(ShownControls(), settingsView);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), L"Настройки программы");
    EXPECT_EQ(shell_.SettingsViewShown, true);

    // The user's ticks stay through both switches, saved or not.
    ::SendMessageW(Control(ControlId::OpenBrowserCheckBox), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(Control(ControlId::CheckRomCheckBox), BM_SETCHECK, BST_UNCHECKED, 0);

    ShowSettingsView(shell_, settings_);  // a second call changes nothing
    EXPECT_EQ(ShownControls(), settingsView);
    EXPECT_EQ(shell_.SettingsViewShown, true);

    ShowInfoView(shell_, settings_);
    EXPECT_EQ(ShownControls(), infoView);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), InfoLabelText(kFolder));
    EXPECT_EQ(shell_.SettingsViewShown, false);
    ShowInfoView(shell_, settings_);
    EXPECT_EQ(ShownControls(), infoView);

    ShowSettingsView(shell_, settings_);
    EXPECT_EQ(test::CheckState(Control(ControlId::OpenBrowserCheckBox)), 0);
    EXPECT_EQ(test::CheckState(Control(ControlId::CheckRomCheckBox)), 0);
    EXPECT_EQ(settings_.OpenBrowserOnStart, 1);
    EXPECT_EQ(settings_.CheckRom, 1);
}

TEST_F(MainWindowTest, ANewDownloadsFolderShowsOnlyInTheInformationView) {
    UpdateInfoLabel(shell_, settings_);  // before the label exists: nothing to do, and no harm
    CreateControls(shell_, settings_);
    ShowSettingsView(shell_, settings_);
    settings_.DownloadsFolder = L"E:\\Новая папка\\";
    UpdateInfoLabel(shell_, settings_);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), L"Настройки программы");
    ShowInfoView(shell_, settings_);
    EXPECT_EQ(ControlText(ControlId::InfoLabel), InfoLabelText(L"E:\\Новая папка\\"));
}

TEST_F(MainWindowTest, AProgramFileWithoutIconsStillGetsATrayIcon) {
    // The test program carries no icon resource, so both icon sources come up empty and the
    // system's shared icon stands in, which nobody may destroy.
    EXPECT_FALSE(LoadProgramIcon());
    const UniqueIcon own = AddLauncherTrayIcon();
    EXPECT_FALSE(own);
    const HWND window = WindowHandle(WindowId::Main);
    EXPECT_TRUE(test::TrayIconExists(window, NumberOf(TrayIconId::Launcher)));
    RemoveTrayIcon(TrayIconId::Launcher);
    EXPECT_FALSE(test::TrayIconExists(window, NumberOf(TrayIconId::Launcher)));
}

}  // namespace
}  // namespace orvane
