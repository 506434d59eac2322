/*
 * Gives tests real files and folders to work on. TempFolder makes a uniquely named folder under
 * the system temp path and deletes its whole tree when destroyed; CurrentFolderScope makes a
 * folder current and returns to the previous one on destruction. The other helpers write and read
 * whole files and create, delete and list folders, and creation failures become gtest failures
 * naming the path and the Windows error code. The last helpers copy the program built at
 * ORVANE_STAND_IN_EXE and work on files named after an installed copy, with .record.txt or .hold
 * appended.
 */
#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"

namespace orvane::test {

namespace {

std::wstring TempRoot() {
    wchar_t buffer[MAX_PATH + 1] = {};
    // The count returned excludes the terminator, so the string takes exactly the path text.
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring root(buffer, n);
    if (root.empty() || root.back() != L'\\')
        root += L'\\';
    return root;
}

// A test whose files could not be laid out would fail later for a reason it does not show:
// the helpers that create files report at once, with the path and the system's error code.
void ReportFailure(const char* what, const std::wstring& path) {
    // The error code is read first, before the stream output can make calls that change it.
    const DWORD error = ::GetLastError();
    ADD_FAILURE() << what << " failed for " << ToUtf8(path) << " (error " << error << ")";
}

}  // namespace

TempFolder::TempFolder() {
    // The process id, the tick count and a counter shared by all TempFolders keep names apart
    // across parallel runs. The loop tries a new name each time creation fails, as when the name
    // already exists.
    static std::atomic<unsigned> counter{0};
    const std::wstring root = TempRoot();
    for (;;) {
        // The path ends in a backslash, so operator/ joins relative names by plain concatenation.
        path_ = root + L"orvane-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(counter++) + L"\\";
        if (::CreateDirectoryW(path_.c_str(), nullptr))
            break;
    }
}

// Everything beneath is removed too, including files a test left read-only.
TempFolder::~TempFolder() {
    RemoveTree(path_);
}

CurrentFolderScope::CurrentFolderScope(const std::wstring& folder) {
    // The current folder is saved before the change so the destructor can return to it. A failed
    // change is recorded as a test failure and the test goes on.
    wchar_t buffer[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, buffer);
    previous_ = buffer;
    if (!::SetCurrentDirectoryW(folder.c_str()))
        ADD_FAILURE() << "cannot make current: " << ToUtf8(folder) << " (error " << ::GetLastError()
                      << ")";
}

CurrentFolderScope::~CurrentFolderScope() {
    ::SetCurrentDirectoryW(previous_.c_str());
}

std::wstring TempFolder::operator/(std::wstring_view relative) const {
    return path_ + std::wstring(relative);
}

void WriteBytes(const std::wstring& path, std::string_view bytes) {
    // CREATE_ALWAYS truncates any existing file, so it ends up holding exactly these bytes. The
    // handle closes when file leaves scope.
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        ReportFailure("WriteBytes", path);
        return;
    }
    DWORD written = 0;
    // Empty content skips WriteFile and leaves a zero-length file; a short write counts as a
    // failure.
    if (!bytes.empty() && (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                        &written, nullptr) ||
                           written != bytes.size())) {
        ReportFailure("WriteBytes", path);
    }
}

std::string ReadBytes(const std::wstring& path) {
    // Sharing every mode lets it read a file that a test holds open for writing. A file that
    // cannot be opened reads as empty, just like an empty file.
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    // Reading stops at the end of the file, when zero bytes come back, or on an error, and keeps
    // what was read so far.
    while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    return bytes;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Directories are excluded, so only plain files count.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolder(const std::wstring& path) {
    // Starting at index 3 skips a drive root such as C:\\. Each ancestor is created at every
    // backslash and the full path last; only the final check decides failure.
    for (std::size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') {
            ::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);  // may exist already
        }
    }
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        ReportFailure("MakeFolder", path);
}

// Works depth first: files are made writable and deleted, subfolders are removed recursively, and
// the folder itself goes last. Errors along the way are ignored.
void RemoveTree(const std::wstring& path) {
    std::wstring folder = path;
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(child.c_str());
            }
        } while (::FindNextFileW(find.get(), &data));
    }
    // The search handle is closed before the folder itself is removed.
    find.reset();
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(folder.c_str());
}

// Returns names only, without . and .., in the order the search yields them. A missing folder
// gives an empty list.
std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    UniqueFind search(::FindFirstFileW((pattern + L"*").c_str(), &data));
    if (!search)
        return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(search.get(), &data));
    return names;
}

// A path starting with / gets Z: in front, and every / becomes a backslash.
std::wstring WindowsPathOf(std::string_view buildPath) {
    std::wstring path = FromUtf8(buildPath);
    if (!path.empty() && path[0] == L'/')
        path = L"Z:" + path;
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

std::wstring StandInExe() {
    return WindowsPathOf(ORVANE_STAND_IN_EXE);
}

// FALSE lets the copy overwrite an existing target.
void InstallStandIn(const std::wstring& targetPath) {
    if (!::CopyFileW(StandInExe().c_str(), targetPath.c_str(), FALSE))
        ReportFailure("InstallStandIn", targetPath);
}

// Reads the file named after the installed path plus .record.txt; the result is empty if that file
// is missing.
std::string StandInRecord(const std::wstring& installedPath) {
    return ReadBytes(installedPath + L".record.txt");
}

// Creates an empty .hold file beside the installed path; ReleaseStandIn deletes it.
void HoldStandIn(const std::wstring& installedPath) {
    WriteBytes(installedPath + L".hold", "");
}

void ReleaseStandIn(const std::wstring& installedPath) {
    ::DeleteFileW((installedPath + L".hold").c_str());
}

}  // namespace orvane::test
