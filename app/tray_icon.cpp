#include "app/tray_icon.h"

#include <iterator>
#include <string>
#include <string_view>

#include "app/shell_state.h"
#include "runtime/process_services.h"

namespace orvane {

// Older shells show 63 characters of a tooltip: the title fits whole.
static_assert(std::size(kWindowTitle) <= 64);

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

TrayIcon::TrayIcon(Window& window) : window_(window), ownImage_(LoadProgramIcon()) {
    data_.cbSize = sizeof(data_);
    data_.hWnd = window.Handle();
    data_.uID = NumberOf(TrayIconId::Launcher);
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = kTrayNotifyMessage;
    // The stock icon is shared: the system owns it and it is never destroyed.
    data_.hIcon = ownImage_ ? ownImage_.get() : ::LoadIconW(nullptr, IDI_APPLICATION);
    std::wstring_view(kWindowTitle).copy(data_.szTip, std::size(data_.szTip) - 1);
    AddToShell();
    // A shell that starts (or restarts) after the program has forgotten every icon.
    window_.OnTaskbarCreated([this] { AddToShell(); });
}

TrayIcon::~TrayIcon() {
    window_.OnTaskbarCreated(nullptr);
    if (!data_.hWnd)
        return;
    NOTIFYICONDATAW remove{};
    remove.cbSize = sizeof(remove);
    remove.hWnd = data_.hWnd;
    remove.uID = data_.uID;
    ::Shell_NotifyIconW(NIM_DELETE, &remove);
}

void TrayIcon::AddToShell() {
    // Refused while the icon is still there: then nothing was lost.
    if (data_.hWnd)
        ::Shell_NotifyIconW(NIM_ADD, &data_);
}

}  // namespace orvane
