#include "app/main_window.h"

#include <cstddef>

#include "app/shell_state.h"
#include "app/ui_toolkit.h"
#include "lobby/role_tokens.h"
#include "settings/settings.h"

namespace orvane {

namespace {

enum class ControlKind { Button, CheckBox };

struct ControlLayout {
    int number;
    ControlKind kind;
    int x, y, width, height;
    const wchar_t* text;
};

// Controls 1 to 9 in creation order, which is also the Tab order. The settings view's
// check boxes and emulator folder buttons sit inside the label's rectangle, below the
// one-line heading the label shows in that view.
constexpr ControlLayout kControlLayout[] = {
    {OpenLobbyButton, ControlKind::Button, 10, 160, 200, 30, L"Открыть лобби"},
    {SettingsButton, ControlKind::Button, 250, 160, 200, 30, L"Настройки"},
    {BackButton, ControlKind::Button, 10, 170, 100, 30, L"Назад"},
    {DownloadsFolderButton, ControlKind::Button, 130, 170, 200, 30, L"Выбрать папку загрузок"},
    {P1FolderButton, ControlKind::Button, 10, 120, 200, 30, L"Выбрать папку mednafen_p1"},
    {P2FolderButton, ControlKind::Button, 250, 120, 200, 30, L"Выбрать папку mednafen_p2"},
    {OpenBrowserCheckBox, ControlKind::CheckBox, 10, 50, 300, 20,
     L"Открывать сайт-лобби в браузере при старте"},
    {CheckRomCheckBox, ControlKind::CheckBox, 10, 80, 300, 20,
     L"Проверять наличие ROM (рекомендуется)"},
    {SaveButton, ControlKind::Button, 350, 170, 100, 30, L"Сохранить"},
};

constexpr int kInfoViewControls[] = {OpenLobbyButton, SettingsButton};
constexpr int kSettingsViewControls[] = {BackButton,     DownloadsFolderButton, P1FolderButton,
                                         P2FolderButton, OpenBrowserCheckBox,   CheckRomCheckBox,
                                         SaveButton};

constexpr wchar_t kSettingsHeading[] = L"Настройки программы";

template <std::size_t N>
void SetControlsHidden(const int (&numbers)[N], bool hide) {
    for (const int number : numbers)
        SetControlHidden(number, hide);
}

}  // namespace

std::wstring InfoLabelText(std::wstring_view downloadsFolder) {
    std::wstring text = L"Лобби работает в браузере.\nПапка Загрузки вашего браузера:\n";
    text += downloadsFolder;
    text += L"\n\nПравила:\n";
    text += RoleTokenRuleLines();
    text += L"\nЛаунчер должен находиться в папке Tarn_pvp_coop.";
    return text;
}

void UpdateInfoLabel() {
    if (!ControlExists(InfoLabel))
        return;
    if (TheShell.SettingsViewShown != 0) {
        SetControlText(InfoLabel, kSettingsHeading);
    } else {
        SetControlText(InfoLabel, InfoLabelText(TheSettings.DownloadsFolder));
    }
}

void CreateControls() {
    NewLabel(InfoLabel, 10, 10, 440, 140, L"");
    UpdateInfoLabel();
    for (const ControlLayout& c : kControlLayout) {
        if (c.kind == ControlKind::CheckBox) {
            NewCheckBox(c.number, c.x, c.y, c.width, c.height, c.text);
        } else {
            NewButton(c.number, c.x, c.y, c.width, c.height, c.text);
        }
    }
    SetControlState(OpenBrowserCheckBox, TheSettings.OpenBrowserOnStart != 0 ? 1 : 0);
    SetControlState(CheckRomCheckBox, TheSettings.CheckRom != 0 ? 1 : 0);
    SetControlsHidden(kSettingsViewControls, true);
}

void ShowSettingsView() {
    if (TheShell.SettingsViewShown != 0)
        return;
    TheShell.SettingsViewShown = 1;
    SetControlsHidden(kInfoViewControls, true);
    SetControlsHidden(kSettingsViewControls, false);
    UpdateInfoLabel();
}

void ShowInfoView() {
    if (TheShell.SettingsViewShown == 0)
        return;
    TheShell.SettingsViewShown = 0;
    SetControlsHidden(kSettingsViewControls, true);
    SetControlsHidden(kInfoViewControls, false);
    UpdateInfoLabel();
}

}  // namespace orvane
