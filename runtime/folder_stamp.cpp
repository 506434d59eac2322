#include "runtime/folder_stamp.h"

#include "runtime/file_services.h"
#include "runtime/unique_handles.h"
#include "runtime/win32_numbers.h"

namespace orvane {

namespace {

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
        {info.dwVolumeSerialNumber, JoinedHalves(info.nFileIndexHigh, info.nFileIndexLow)},
        TicksOf(info.ftCreationTime),
        TicksOf(info.ftLastWriteTime)};
}

bool IsOnNetworkDrive(std::wstring_view folder, const DriveTypeQuery& driveType) {
    if (StartsWith(folder, L"\\\\?\\UNC\\"))
        return true;
    if (StartsWith(folder, L"\\\\?\\"))
        folder.remove_prefix(4);
    else if (StartsWith(folder, L"\\\\"))
        return true;  // \\server\share, and device paths, which are no folders to watch
    if (folder.size() < 2 || folder[1] != L':')
        return false;
    const wchar_t root[] = {folder[0], L':', L'\\', L'\0'};
    return driveType(root) == DRIVE_REMOTE;
}

}  // namespace orvane
