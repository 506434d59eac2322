#include "app/tray_icon.h"

#include <shellapi.h>

#include "app/shell_state.h"
#include "app/notify_icons.h"
#include "runtime/process_services.h"

namespace orvane {

UniqueIcon LoadProgramIcon() {
    UniqueIcon icon(static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), L"#1", IMAGE_ICON, 16, 16, 0)));
    if (icon)
        return icon;
    const std::wstring programFile = ProgramFileName();
    const HICON extracted = ::ExtractIconW(nullptr, programFile.c_str(), 0);
    // ExtractIconW answers 1, not an icon, for a file that is no program or icon file.
    if (extracted == reinterpret_cast<HICON>(1))
        return UniqueIcon();
    return UniqueIcon(extracted);
}

UniqueIcon AddLauncherTrayIcon(HWND window) {
    UniqueIcon own = LoadProgramIcon();
    // The stock icon is shared: the system owns it and it is never destroyed.
    const HICON image = own ? own.get() : ::LoadIconW(nullptr, IDI_APPLICATION);
    // Without a tray icon the window still lives on the taskbar, so a refusal is not reported.
    AddTrayIcon(TrayIconId::Launcher, window, image);
    SetTrayTooltip(TrayIconId::Launcher, kWindowTitle);
    return own;
}

}  // namespace orvane
