#include "app/tray_icon.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "app/shell_state.h"
#include "runtime/integer_text.h"
#include "runtime/process_services.h"

namespace orvane {

// Older shells show 63 characters of a tooltip: the title fits whole.
static_assert(std::size(kWindowTitle) <= 64);

namespace {

// The characters a text field of the notification area holds, without its final zero.
template <std::size_t N>
constexpr std::size_t Room(const wchar_t (&)[N]) {
    return N - 1;
}

// The lead followed by the name, cut with "…" so that the whole fits in `room`; then the tail.
std::wstring WithName(std::wstring_view lead, std::wstring_view name, std::wstring_view tail,
                      std::size_t room) {
    std::wstring text(lead);
    const std::size_t left =
        room > lead.size() + tail.size() ? room - lead.size() - tail.size() : 0;
    if (name.size() <= left) {
        text += name;
    } else if (left > 0) {
        text += name.substr(0, left - 1);
        text += L'…';
    }
    text += tail;
    return text;
}

void CopyInto(std::wstring_view text, wchar_t* field, std::size_t room) {
    const std::size_t copied = text.copy(field, room);
    field[copied] = L'\0';
}

}  // namespace

std::wstring TooltipText(std::size_t waiting, std::wstring_view latestFile) {
    constexpr std::size_t kRoom = Room(NOTIFYICONDATAW{}.szTip);
    std::wstring lead(kWindowTitle);
    if (waiting == 0)
        return lead;
    if (waiting == 1) {
        lead += L"\nЖдёт конца матча сообщение";
    } else {
        lead +=
            L"\nЖдут конца матча сообщений: " + FormatInteger(static_cast<std::int64_t>(waiting));
        if (!latestFile.empty())
            lead += L", последнее";
    }
    if (latestFile.empty())
        return lead;
    return WithName(lead + L" о файле ", latestFile, L"", kRoom);
}

TrayNotification WaitingNotification(std::wstring_view file) {
    constexpr std::size_t kRoom = Room(NOTIFYICONDATAW{}.szInfo);
    constexpr std::wstring_view kLater = L"Лаунчер покажет его, когда матч закончится.";
    TrayNotification notification{L"Сообщение ждёт конца матча", std::wstring(kLater)};
    if (!file.empty())
        notification.text =
            WithName(L"Сообщение о файле ", file, L". " + std::wstring(kLater), kRoom);
    return notification;
}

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

void TrayIcon::ShowWaiting(std::size_t waiting, std::wstring_view latestFile) {
    if (!data_.hWnd)
        return;
    CopyInto(TooltipText(waiting, latestFile), data_.szTip, Room(data_.szTip));
    NOTIFYICONDATAW change = data_;
    change.uFlags = NIF_TIP;
    if (waiting > waiting_) {
        const TrayNotification notification = WaitingNotification(latestFile);
        change.uFlags |= NIF_INFO;
        CopyInto(notification.title, change.szInfoTitle, Room(change.szInfoTitle));
        CopyInto(notification.text, change.szInfo, Room(change.szInfo));
        // No sound: the player is in a match.
        change.dwInfoFlags = NIIF_INFO | NIIF_NOSOUND;
    } else if (waiting == 0) {
        change.uFlags |= NIF_INFO;  // an empty text takes a notification still shown away
    }
    waiting_ = waiting;
    ::Shell_NotifyIconW(NIM_MODIFY, &change);
}

void TrayIcon::AddToShell() {
    // Refused while the icon is still there: then nothing was lost.
    if (data_.hWnd)
        ::Shell_NotifyIconW(NIM_ADD, &data_);
}

}  // namespace orvane
