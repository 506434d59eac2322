#include "app/tray_icon.h"

#include <shellapi.h>

#include "app/shell_state.h"
#include "app/ui_toolkit.h"
#include "runtime/process_services.h"

namespace orvane {

HICON LoadProgramIcon() {
    HICON icon =
        static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"#1", IMAGE_ICON, 16, 16, 0));
    if (icon)
        return icon;
    const std::wstring programFile = ProgramFileName();
    icon = ::ExtractIconW(nullptr, programFile.c_str(), 0);
    // ExtractIconW answers 1, not an icon, for a file that is no program or icon file.
    if (icon == reinterpret_cast<HICON>(1))
        return nullptr;
    return icon;
}

void AddLauncherTrayIcon() {
    HICON image = LoadProgramIcon();
    if (!image)
        image = ::LoadIconW(nullptr, IDI_APPLICATION);
    TheShell.TrayIconImage = image;
    // Without a tray icon the window still lives on the taskbar, so a refusal is not reported.
    AddTrayIcon(kTrayIcon, WindowHandle(MainWindow), image);
    SetTrayTooltip(kTrayIcon, kWindowTitle);
}

}  // namespace orvane
