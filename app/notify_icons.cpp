#include "app/notify_icons.h"

#include "app/ui_toolkit.h"
#include "runtime/unique_handles.h"

#include <shellapi.h>

#include <map>
#include <vector>

namespace orvane {
namespace {

struct TrayRecord {
    HWND window = nullptr;
    HICON icon = nullptr;
    UniqueIcon ownIcon;  // only when the caller gave a bitmap
    std::wstring tooltip;
};

std::map<TrayIconId, TrayRecord>& TrayRecords() {
    static std::map<TrayIconId, TrayRecord> records;
    return records;
}

NOTIFYICONDATAW NotifyData(TrayIconId icon, HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = NumberOf(icon);
    return data;
}

bool AddToShell(TrayIconId icon, const TrayRecord& record) {
    NOTIFYICONDATAW data = NotifyData(icon, record.window);
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = kTrayNotifyMessage;
    data.hIcon = record.icon;
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void SetTooltipInShell(TrayIconId icon, const TrayRecord& record) {
    NOTIFYICONDATAW data = NotifyData(icon, record.window);
    data.uFlags = NIF_TIP;
    record.tooltip.copy(data.szTip, kTrayTooltipLength);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void DeleteFromShell(TrayIconId icon, const TrayRecord& record) {
    NOTIFYICONDATAW data = NotifyData(icon, record.window);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

// The shell takes icons only: a bitmap becomes the colour part of a new icon whose mask
// leaves every pixel opaque (a 32-bit bitmap's own alpha still applies).
UniqueIcon IconFromBitmap(HBITMAP bitmap) {
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        return UniqueIcon();
    }
    const std::size_t rowBytes = ((static_cast<std::size_t>(info.bmWidth) + 15) / 16) * 2;
    const std::vector<BYTE> zeros(rowBytes * static_cast<std::size_t>(info.bmHeight), 0);
    UniqueGdiObject mask(CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, zeros.data()));
    if (!mask)
        return UniqueIcon();
    ICONINFO parts{};
    parts.fIcon = TRUE;
    parts.hbmMask = static_cast<HBITMAP>(mask.get());
    parts.hbmColor = bitmap;
    return UniqueIcon(CreateIconIndirect(&parts));
}

}  // namespace

std::wstring CutTrayTooltip(std::wstring_view text) {
    if (text.size() <= kTrayTooltipLength)
        return std::wstring(text);
    std::size_t length = kTrayTooltipLength;
    if (IS_HIGH_SURROGATE(text[length - 1]))
        --length;
    return std::wstring(text.substr(0, length));
}

bool AddTrayIcon(TrayIconId icon, HWND window, HANDLE image) {
    if (!window || !image)
        return false;
    RemoveTrayIcon(icon);  // the shell refuses a second icon with the same identity

    TrayRecord record;
    record.window = window;
    if (GetObjectType(image) == OBJ_BITMAP) {
        record.ownIcon = IconFromBitmap(static_cast<HBITMAP>(image));
        if (!record.ownIcon)
            return false;
        record.icon = record.ownIcon.get();
    } else {
        record.icon = static_cast<HICON>(image);
    }
    if (!AddToShell(icon, record))
        return false;
    TrayRecords()[icon] = std::move(record);
    return true;
}

void SetTrayTooltip(TrayIconId icon, std::wstring_view text) {
    const auto found = TrayRecords().find(icon);
    if (found == TrayRecords().end())
        return;
    // Kept so that the tip comes back with the icon when the notification area returns.
    found->second.tooltip = CutTrayTooltip(text);
    SetTooltipInShell(icon, found->second);
}

void RemoveTrayIcon(TrayIconId icon) {
    const auto found = TrayRecords().find(icon);
    if (found == TrayRecords().end())
        return;
    DeleteFromShell(icon, found->second);
    TrayRecords().erase(found);
}

void AddTrayIconsAgain() {
    for (const auto& [icon, record] : TrayRecords()) {
        if (!AddToShell(icon, record))
            continue;  // still there: nothing was lost
        if (!record.tooltip.empty())
            SetTooltipInShell(icon, record);
    }
}

void RemoveAllTrayIcons() {
    for (const auto& [icon, record] : TrayRecords())
        DeleteFromShell(icon, record);
    TrayRecords().clear();
}

}  // namespace orvane
