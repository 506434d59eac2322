#include "runtime/file_services.h"

#include <windows.h>

#include "runtime/unique_handles.h"

namespace orvane {

namespace {

constexpr std::size_t kShortPathLimit = MAX_PATH;
// CreateDirectoryW leaves room for an 8.3 name below MAX_PATH.
constexpr std::size_t kShortFolderLimit = MAX_PATH - 12;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    const DWORD got = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed)
        return path;
    full.resize(got);
    return full;
}

// The prefixed form for paths at or over the limit. The prefix turns off the platform's
// own normalisation, so the path is made absolute and clean first.
std::wstring LongPathFormFrom(std::wstring_view path, std::size_t limit) {
    if (path.size() < limit || StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) {
        return std::wstring(path);
    }
    const std::wstring full = FullPath(std::wstring(path));
    if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\"))
        return full;
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

PathInfo DriveRootInfo(std::wstring root) {
    return ::GetDriveTypeW(root.c_str()) > DRIVE_NO_ROOT_DIR ? PathInfo::Folder()
                                                             : PathInfo::Missing();
}

}  // namespace

bool HasWildcard(std::wstring_view path) {
    if (StartsWith(path, L"\\\\?\\"))
        path.remove_prefix(4);
    return path.find_first_of(L"*?<>\"") != std::wstring_view::npos;
}

bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring FullPathOf(std::wstring_view path) {
    return path.empty() ? std::wstring() : FullPath(std::wstring(path));
}

std::wstring LongPathForm(std::wstring_view path) {
    return LongPathFormFrom(path, kShortPathLimit);
}

PathInfo PathSize(std::wstring_view path) {
    if (path.empty() || HasWildcard(path))
        return PathInfo::Missing();

    if ((path.size() == 2 || path.size() == 3) && path[1] == L':') {
        std::wstring root(path);
        if (root.size() == 2)
            root += L'\\';
        return DriveRootInfo(std::move(root));
    }

    while (!path.empty() && IsSeparator(path.back()))
        path.remove_suffix(1);
    if (path.empty())
        return PathInfo::Missing();

    const std::wstring query = LongPathForm(path);
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW(query.c_str(), &data));
    if (find) {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return PathInfo::Folder();
        return PathInfo::File((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
    }

    // Share roots and ".." are not found by a search; ask for their attributes instead.
    if (StartsWith(path, L"\\\\") || StartsWith(path, L"//") || StartsWith(path, L"..")) {
        const DWORD attributes = ::GetFileAttributesW(query.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathInfo::Folder()
                                                           : PathInfo::Missing();
        }
        return DriveRootInfo(std::wstring(path));
    }
    return PathInfo::Missing();
}

bool CreateFolder(std::wstring_view path) {
    while (!path.empty() && (IsSeparator(path.back()) || path.back() == L' ')) {
        path.remove_suffix(1);
    }
    if (path.empty())
        return false;
    const std::wstring folder = LongPathFormFrom(path, kShortFolderLimit);
    return ::CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
}

bool CopyFileTo(std::wstring_view source, std::wstring_view destination) {
    if (source.empty() || destination.empty())
        return false;
    const std::wstring from = LongPathForm(source);
    const std::wstring to = LongPathForm(destination);
    return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

FileAccess LastFileAccess() {
    switch (::GetLastError()) {
        case ERROR_SUCCESS:
            return FileAccess::Done;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return FileAccess::Missing;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileAccess::Held;
        case ERROR_ACCESS_DENIED:
            return FileAccess::Denied;
        default:
            return FileAccess::Failed;
    }
}

bool IsReadOnlyFile(std::wstring_view path) {
    const DWORD attributes =
        path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(LongPathForm(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
}

FileAccess RemoveFile(std::wstring_view path) {
    if (path.empty())
        return FileAccess::Missing;
    return ::DeleteFileW(LongPathForm(path).c_str()) ? FileAccess::Done : LastFileAccess();
}

OpenedFile OpenKeptAsItIs(std::wstring_view path) {
    OpenedFile opened;
    if (path.empty()) {
        opened.access = FileAccess::Missing;
        return opened;
    }
    opened.handle.reset(::CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    opened.access = opened.handle ? FileAccess::Done : LastFileAccess();
    return opened;
}

}  // namespace orvane
