#include "runtime/known_folders.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace orvane {

namespace {

// FOLDERID_Downloads, written out so that no GUID library is linked for it.
constexpr KNOWNFOLDERID kDownloadsFolderId = {
    0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};

}  // namespace

std::wstring KnownDownloadsFolder() {
    PWSTR path = nullptr;
    // Named even when it is not there just now (a drive not yet mounted): the player is then
    // asked, rather than another folder taken and saved in its place.
    const HRESULT result =
        ::SHGetKnownFolderPath(kDownloadsFolderId, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::wstring folder = SUCCEEDED(result) && path ? std::wstring(path) : std::wstring();
    ::CoTaskMemFree(path);  // the call may hand out memory even when it fails
    return folder;
}

}  // namespace orvane
