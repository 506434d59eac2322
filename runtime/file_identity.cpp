#include "runtime/file_identity.h"

#include "runtime/file_services.h"
#include "runtime/unique_handles.h"
#include "runtime/win32_numbers.h"

namespace orvane {

namespace {

// FILE_INFO_BY_HANDLE_CLASS's FileDispositionInfoEx and its flags (Windows 10 1607 and later),
// which headers for an older target leave out.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;

bool SetDeleteDisposition(HANDLE file) {
    // Without POSIX semantics the name stays taken until the last handle to the file closes:
    // a scanner's would hold up the next download of that name. Older systems and Wine refuse
    // the request, which is no verdict: the classic disposition follows.
    DWORD flags = kDispositionDelete | kDispositionPosixSemantics;
    if (::SetFileInformationByHandle(file, kDispositionInfoEx, &flags, sizeof flags))
        return true;
    FILE_DISPOSITION_INFO classic{TRUE};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &classic, sizeof classic) !=
           FALSE;
}

IdentifiedDelete DeleteRefusal() {
    switch (LastFileAccess()) {
        case FileAccess::Missing:
            return IdentifiedDelete::Gone;
        case FileAccess::Held:
        case FileAccess::Denied:
            // Virus scanners hold a fresh file for a moment, and deny its deletion meanwhile.
            return IdentifiedDelete::Held;
        case FileAccess::Done:
        case FileAccess::Failed:
            break;
    }
    return IdentifiedDelete::Failed;
}

}  // namespace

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

IdentifiedDelete DeleteIfSameFile(std::wstring_view path, const FileIdentity& file) {
    if (path.empty())
        return IdentifiedDelete::Gone;
    const UniqueFile opened(::CreateFileW(LongPathForm(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened)
        return DeleteRefusal();
    const std::optional<FileIdentity> now = IdentityOf(opened.get());
    if (!now)
        return IdentifiedDelete::Failed;
    switch (file.MatchWith(*now)) {
        case FileIdentity::Match::Same:
            break;
        case FileIdentity::Match::Touched:
            return IdentifiedDelete::Touched;
        case FileIdentity::Match::Other:
            return IdentifiedDelete::Replaced;
    }
    return SetDeleteDisposition(opened.get()) ? IdentifiedDelete::Deleted : DeleteRefusal();
}

}  // namespace orvane
