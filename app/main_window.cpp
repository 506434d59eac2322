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
    ControlId id;
    ControlKind kind;
    int x, y, width, height;
    const wchar_t* text;
};

// Controls 1 to 9 in creation order, which is also the Tab order. The settings view's
// check boxes and emulator folder buttons sit inside the label's rectangle, below the
// one-line heading the label shows in that view.
constexpr ControlLayout kControlLayout[] = {
    {ControlId::OpenLobbyButton, ControlKind::Button, 10, 160, 200, 30, L"Открыть лобби"},
    {ControlId::SettingsButton, ControlKind::Button, 250, 160, 200, 30, L"Настройки"},
    {ControlId::BackButton, ControlKind::Button, 10, 170, 100, 30, L"Назад"},
    {ControlId::DownloadsFolderButton, ControlKind::Button, 130, 170, 200, 30,
     L"Выбрать папку загрузок"},
    {ControlId::P1FolderButton, ControlKind::Button, 10, 120, 200, 30,
     L"Выбрать папку mednafen_p1"},
    {ControlId::P2FolderButton, ControlKind::Button, 250, 120, 200, 30,
     L"Выбрать папку mednafen_p2"},
    {ControlId::OpenBrowserCheckBox, ControlKind::CheckBox, 10, 50, 300, 20,
     L"Открывать сайт-лобби в браузере при старте"},
    {ControlId::CheckRomCheckBox, ControlKind::CheckBox, 10, 80, 300, 20,
     L"Проверять наличие ROM (рекомендуется)"},
    {ControlId::SaveButton, ControlKind::Button, 350, 170, 100, 30, L"Сохранить"},
};

constexpr ControlId kInfoViewControls[] = {ControlId::OpenLobbyButton, ControlId::SettingsButton};
constexpr ControlId kSettingsViewControls[] = {
    ControlId::BackButton,     ControlId::DownloadsFolderButton, ControlId::P1FolderButton,
    ControlId::P2FolderButton, ControlId::OpenBrowserCheckBox,   ControlId::CheckRomCheckBox,
    ControlId::SaveButton};

constexpr wchar_t kSettingsHeading[] = L"Настройки программы";

template <std::size_t N>
void SetControlsHidden(const ControlId (&controls)[N], bool hide) {
    for (const ControlId control : controls)
        SetControlHidden(control, hide);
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

void UpdateInfoLabel(const ShellState& shell, const Settings& settings) {
    if (!ControlExists(ControlId::InfoLabel))
        return;
    if (shell.SettingsViewShown) {
        SetControlText(ControlId::InfoLabel, kSettingsHeading);
    } else {
        SetControlText(ControlId::InfoLabel, InfoLabelText(settings.DownloadsFolder));
    }
}

void CreateControls(const ShellState& shell, const Settings& settings) {
    NewLabel(ControlId::InfoLabel, 10, 10, 440, 140, L"");
    UpdateInfoLabel(shell, settings);
    for (const ControlLayout& c : kControlLayout) {
        if (c.kind == ControlKind::CheckBox) {
            NewCheckBox(c.id, c.x, c.y, c.width, c.height, c.text);
        } else {
            NewButton(c.id, c.x, c.y, c.width, c.height, c.text);
        }
    }
    SetChecked(ControlId::OpenBrowserCheckBox, settings.OpenBrowserOnStart != 0);
    SetChecked(ControlId::CheckRomCheckBox, settings.CheckRom != 0);
    SetControlsHidden(kSettingsViewControls, true);
}

void ShowSettingsView(ShellState& shell, const Settings& settings) {
    if (shell.SettingsViewShown)
        return;
    shell.SettingsViewShown = true;
    SetControlsHidden(kInfoViewControls, true);
    SetControlsHidden(kSettingsViewControls, false);
    UpdateInfoLabel(shell, settings);
}

void ShowInfoView(ShellState& shell, const Settings& settings) {
    if (!shell.SettingsViewShown)
        return;
    shell.SettingsViewShown = false;
    SetControlsHidden(kSettingsViewControls, true);
    SetControlsHidden(kInfoViewControls, false);
    UpdateInfoLabel(shell, settings);
}

}  // namespace orvane
