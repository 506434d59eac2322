#include "app/main_window.h"

#include <span>

#include "app/shell_state.h"
#include "lobby/role_tokens.h"
#include "settings/settings.h"

namespace orvane {

namespace {

constexpr int kInnerWidth = 460;
constexpr int kInnerHeight = 220;

constexpr wchar_t kSettingsHeading[] = L"Настройки программы";

}  // namespace

std::wstring InfoLabelText(std::wstring_view downloadsFolder) {
    std::wstring text = L"Лобби работает в браузере.\nПапка Загрузки вашего браузера:\n";
    text += downloadsFolder;
    text += L"\n\nПравила:\n";
    text += RoleTokenRuleLines();
    text += L"\nЛаунчер должен находиться в папке Tarn_pvp_coop.";
    return text;
}

bool MainWindow::Create(const Settings& settings) {
    if (!Open(kInnerWidth, kInnerHeight, kWindowTitle))
        return false;
    infoLabel_ = NewLabel(*this, ControlId::InfoLabel, 10, 10, 440, 140, L"");
    UpdateInfoLabel(settings);
    // Controls 1 to 9 in creation order, which is also the Tab order. The settings view's
    // check boxes and emulator folder buttons sit inside the label's rectangle, below the
    // one-line heading the label shows in that view.
    openLobby_ = NewButton(*this, ControlId::OpenLobbyButton, 10, 160, 200, 30, L"Открыть лобби");
    settings_ = NewButton(*this, ControlId::SettingsButton, 250, 160, 200, 30, L"Настройки");
    back_ = NewButton(*this, ControlId::BackButton, 10, 170, 100, 30, L"Назад");
    downloadsFolder_ = NewButton(*this, ControlId::DownloadsFolderButton, 130, 170, 200, 30,
                                 L"Выбрать папку загрузок");
    p1Folder_ =
        NewButton(*this, ControlId::P1FolderButton, 10, 120, 200, 30, L"Выбрать папку mednafen_p1");
    p2Folder_ = NewButton(*this, ControlId::P2FolderButton, 250, 120, 200, 30,
                          L"Выбрать папку mednafen_p2");
    openBrowser_ = NewCheckBox(*this, ControlId::OpenBrowserCheckBox, 10, 50, 300, 20,
                               L"Открывать сайт-лобби в браузере при старте");
    checkRom_ = NewCheckBox(*this, ControlId::CheckRomCheckBox, 10, 80, 300, 20,
                            L"Проверять наличие ROM (рекомендуется)");
    save_ = NewButton(*this, ControlId::SaveButton, 350, 170, 100, 30, L"Сохранить");

    openBrowser_.SetChecked(settings.OpenBrowserOnStart != 0);
    checkRom_.SetChecked(settings.CheckRom != 0);
    ShowView(false);
    return true;
}

void MainWindow::UpdateInfoLabel(const Settings& settings) {
    if (settingsViewShown_) {
        infoLabel_.SetText(kSettingsHeading);
    } else {
        infoLabel_.SetText(InfoLabelText(settings.DownloadsFolder));
    }
}

void MainWindow::ShowSettingsView(const Settings& settings) {
    if (settingsViewShown_)
        return;
    ShowView(true);
    UpdateInfoLabel(settings);
}

void MainWindow::ShowInfoView(const Settings& settings) {
    if (!settingsViewShown_)
        return;
    ShowView(false);
    UpdateInfoLabel(settings);
}

// The label shows in both views. The controls of the view that goes are hidden before
// those of the view that comes are shown.
void MainWindow::ShowView(bool settingsView) {
    using Controls = std::span<const Control* const>;
    const Control* const info[] = {&openLobby_, &settings_};
    const Control* const settings[] = {&back_,        &downloadsFolder_, &p1Folder_, &p2Folder_,
                                       &openBrowser_, &checkRom_,        &save_};
    settingsViewShown_ = settingsView;
    for (const Control* control : settingsView ? Controls(info) : Controls(settings))
        control->SetHidden(true);
    for (const Control* control : settingsView ? Controls(settings) : Controls(info))
        control->SetHidden(false);
}

}  // namespace orvane
