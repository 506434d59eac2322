#include "runtime/folder_change_watch.h"

#include "runtime/file_services.h"

namespace orvane {

namespace {

// A new or removed name (file or folder), and a file growing or being written: the size
// and time changes keep the watch honest about a download that is still being written.
constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// How many changes recorded before a listing are let go at once, at the most.
constexpr int kMostRecordedChanges = 8;

ULONGLONG Combine(DWORD high, DWORD low) {
    return (static_cast<ULONGLONG>(high) << 32) | low;
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<FolderStamp> ReadFolderStamp(std::wstring_view folder) {
    if (folder.empty())
        return std::nullopt;
    // Shared for deletion and renaming, and held only for the two calls: the player can
    // still delete or rename the folder.
    UniqueFile handle(::CreateFileW(LongPathForm(folder).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !::GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::nullopt;
    }
    return FolderStamp{
        info.dwVolumeSerialNumber, Combine(info.nFileIndexHigh, info.nFileIndexLow),
        Combine(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime),
        Combine(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)};
}

bool IsOnNetworkDrive(std::wstring_view folder) {
    if (StartsWith(folder, L"\\\\?\\UNC\\"))
        return true;
    if (StartsWith(folder, L"\\\\?\\"))
        folder.remove_prefix(4);
    else if (StartsWith(folder, L"\\\\"))
        return true;  // \\server\share, and device paths, which are no folders to watch
    if (folder.size() < 2 || folder[1] != L':')
        return false;
    const wchar_t root[] = {folder[0], L':', L'\\', L'\0'};
    return ::GetDriveTypeW(root) == DRIVE_REMOTE;
}

void FolderChangeWatch::Arm(std::wstring_view folder) {
    // A network folder is not even opened for its stamp: the listing will reach it anyway.
    ArmWith(folder, IsOnNetworkDrive(folder) ? std::nullopt : ReadFolderStamp(folder));
}

void FolderChangeWatch::ArmWith(std::wstring_view folder, const std::optional<FolderStamp>& stamp) {
    // Released first: a folder the player deleted is let go of at once.
    notification_.reset();
    folder_.assign(folder);
    if (!stamp)
        return;  // unarmed: every MayHaveChanged is true
    // The stamp is read before the watch starts: whatever changes after it shows in one
    // of the two.
    notification_.reset(
        ::FindFirstChangeNotificationW(LongPathForm(folder).c_str(), FALSE, kWatchedChanges));
    stamp_ = *stamp;
}

bool FolderChangeWatch::MayHaveChanged(std::wstring_view folder) {
    if (!notification_ || folder != folder_) {
        Arm(folder);
        return true;
    }
    // A watch keeps to the folder it was opened on, wherever that goes; and a deleted
    // folder may never signal again. The path is therefore checked every time.
    const std::optional<FolderStamp> stamp = ReadFolderStamp(folder);
    if (!stamp || *stamp != stamp_) {
        ArmWith(folder, stamp);
        return true;
    }
    switch (::WaitForSingleObject(notification_.get(), 0)) {
        case WAIT_TIMEOUT:
            return false;
        case WAIT_OBJECT_0:
            // Changes from here on, the listing's time included, signal again. Changes the
            // platform recorded before now signal again at once; the listing that follows
            // sees them, so they are let go here rather than costing another listing.
            for (int i = 0; i < kMostRecordedChanges; ++i) {
                if (!::FindNextChangeNotification(notification_.get())) {
                    notification_.reset();
                    break;
                }
                if (::WaitForSingleObject(notification_.get(), 0) != WAIT_OBJECT_0)
                    break;
            }
            return true;
        default:
            notification_.reset();
            return true;
    }
}

void FolderChangeWatch::Disarm() {
    notification_.reset();
    folder_.clear();
}

}  // namespace orvane
