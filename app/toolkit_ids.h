#pragma once
// The numbers of the program's windows, timers, tray icons and controls. Each kind is a type
// of its own, so that a window's number cannot stand in for a control's. The control
// numbers are also the controls' window identifiers, which tools that drive the window read:
// they keep their values.
#include <type_traits>

namespace orvane {

enum class WindowId : int { Main = 0 };
// Scan: the downloads folder's tick. LobbyFiles: the next step of a lobby file on its way,
// set for the moment it is due.
enum class TimerId : unsigned { Scan = 1, LobbyFiles = 2 };
enum class TrayIconId : unsigned { Launcher = 0 };

enum class ControlId : int {
    InfoLabel = 0,
    OpenLobbyButton = 1,
    SettingsButton = 2,
    BackButton = 3,
    DownloadsFolderButton = 4,
    P1FolderButton = 5,
    P2FolderButton = 6,
    OpenBrowserCheckBox = 7,
    CheckRomCheckBox = 8,
    SaveButton = 9,
};

// The number behind an identifier, where Windows wants one.
template <typename Id>
requires std::is_enum_v<Id>
[[nodiscard]] constexpr std::underlying_type_t<Id> NumberOf(Id id) {
    return static_cast<std::underlying_type_t<Id>>(id);
}

}  // namespace orvane
