#pragma once
// The program icon and the launcher's tray icon.
#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/ui_toolkit.h"
#include "runtime/unique_handles.h"

namespace orvane {

// The tooltip while messages wait for the end of a match: the window title, then how many
// wait and the latest one's file (its name shortened to fit the tooltip's 127 characters).
// The title alone when none waits.
[[nodiscard]] std::wstring TooltipText(std::size_t waiting, std::wstring_view latestFile);

// The notification that a message waits for the end of a match: its title and text.
struct TrayNotification {
    std::wstring title;
    std::wstring text;
};
[[nodiscard]] TrayNotification WaitingNotification(std::wstring_view file);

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

    // Says in the tooltip that messages wait for the end of a match, and shows a
    // notification (where the system shows them) each time one more waits; with none
    // waiting, the tooltip is the title again and a notification still shown goes.
    void ShowWaiting(std::size_t waiting, std::wstring_view latestFile);

  private:
    void AddToShell();

    Window& window_;
    UniqueIcon ownImage_;  // empty when the shared icon stands in
    NOTIFYICONDATAW data_{};
    std::size_t waiting_ = 0;
};

}  // namespace orvane
