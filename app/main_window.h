#pragma once
// The main window: its ten controls and its two views.
#include <string>
#include <string_view>

#include "app/ui_toolkit.h"
#include "settings/settings.h"

namespace orvane {

class MainWindow : public Window {
  public:
    MainWindow() : Window(WindowId::Main) {}

    // Opens the window with the information label and controls 1 to 9, the check boxes set
    // from the settings and the information view shown. False when Windows refused the
    // window.
    [[nodiscard]] bool Create(const Settings& settings);

    // The views; the information view's label shows the settings' downloads folder.
    void ShowSettingsView(const Settings& settings);
    void ShowInfoView(const Settings& settings);
    void UpdateInfoLabel(const Settings& settings);
    [[nodiscard]] bool SettingsViewShown() const { return settingsViewShown_; }

    // The check boxes as the user left them; they count only once Save is pressed.
    [[nodiscard]] bool OpenBrowserChecked() const { return openBrowser_.IsChecked(); }
    [[nodiscard]] bool CheckRomChecked() const { return checkRom_.IsChecked(); }

  private:
    void ShowView(bool settingsView);

    Control infoLabel_;
    Control openLobby_;
    Control settings_;
    Control back_;
    Control downloadsFolder_;
    Control p1Folder_;
    Control p2Folder_;
    CheckBox openBrowser_;
    CheckBox checkRom_;
    Control save_;
    bool settingsViewShown_ = false;
};

// The information view's text for a downloads folder.
std::wstring InfoLabelText(std::wstring_view downloadsFolder);

}  // namespace orvane
