#include "runtime/file_identity.h"

#include "runtime/file_services.h"
#include "runtime/unique_handles.h"
#include "runtime/win32_numbers.h"

namespace orvane {

std::optional<FileIdentity> IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return FileIdentity{
        true, info.dwVolumeSerialNumber, JoinedHalves(info.nFileIndexHigh, info.nFileIndexLow),
        JoinedHalves(info.nFileSizeHigh, info.nFileSizeLow), TicksOf(info.ftLastWriteTime)};
}

std::optional<FileIdentity> ReadFileIdentity(std::wstring_view path) {
    if (path.empty())
        return std::nullopt;
    const UniqueFile file(::CreateFileW(LongPathForm(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? IdentityOf(file.get()) : std::nullopt;
}

}  // namespace orvane
