#pragma once
// The main window's ten controls and its two views.
#include <string>
#include <string_view>

#include "app/shell_state.h"
#include "settings/settings.h"

namespace orvane {

// Creates the information label and controls 1 to 9, sets the check boxes from the
// settings and hides the settings view's controls.
void CreateControls(const ShellState& shell, const Settings& settings);

// The views; the information view's label shows the settings' downloads folder.
void ShowSettingsView(ShellState& shell, const Settings& settings);
void ShowInfoView(ShellState& shell, const Settings& settings);
void UpdateInfoLabel(const ShellState& shell, const Settings& settings);

// The information view's text for a downloads folder.
std::wstring InfoLabelText(std::wstring_view downloadsFolder);

}  // namespace orvane
