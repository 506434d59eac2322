#pragma once
// The program icon and the launcher's tray icon.
#include <windows.h>
#include <shellapi.h>

#include "app/ui_toolkit.h"
#include "runtime/unique_handles.h"

namespace orvane {

// Icon resource 1 at 16 x 16, else the first icon in the program file, else none.
[[nodiscard]] UniqueIcon LoadProgramIcon();

// The launcher's icon in the notification area, which reports mouse actions to the window
// (kTrayNotifyMessage, TrayIconId::Launcher). It shows the program icon, or the system's
// shared application icon when the program file has none, with the window title as tooltip.
// It is added again whenever the notification area is re-created, and removed when the
// object goes. Without a tray icon the window still lives on the taskbar, so a refusal is
// not reported.
class TrayIcon {
  public:
    explicit TrayIcon(Window& window);
    ~TrayIcon();
    // The window calls back into the object: it stays where it is.
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

  private:
    void AddToShell();

    Window& window_;
    UniqueIcon ownImage_;  // empty when the shared icon stands in
    NOTIFYICONDATAW data_{};
};

}  // namespace orvane
