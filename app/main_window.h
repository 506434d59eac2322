#pragma once
// The main window's ten controls and its two views.
#include <string>
#include <string_view>

namespace orvane {

// Creates the information label and controls 1 to 9, sets the check boxes from the
// settings and hides the settings view's controls.
void CreateControls();

void ShowSettingsView();
void ShowInfoView();
void UpdateInfoLabel();

// The information view's text for a downloads folder.
std::wstring InfoLabelText(std::wstring_view downloadsFolder);

}  // namespace orvane
