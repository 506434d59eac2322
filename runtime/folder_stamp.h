#pragma once
// Which folder a path names, and whether it is on a network drive.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The same folder wherever it went meanwhile and whatever it holds now: its volume and its
// number on that volume. No times: under Wine a folder's creation time follows its last write.
struct FolderIdentity {
    DWORD volume = 0;
    ULONGLONG fileIndex = 0;

    [[nodiscard]] bool operator==(const FolderIdentity&) const = default;
};

// Which folder a path names at the moment and when its list of entries last changed: a
// folder deleted and made again, or renamed away and another put in its place, gives
// another stamp, and so does (on NTFS and Unix file systems) any name added or removed.
struct FolderStamp {
    FolderIdentity identity;
    ULONGLONG created = 0;
    ULONGLONG lastWritten = 0;

    [[nodiscard]] bool operator==(const FolderStamp&) const = default;

    [[nodiscard]] bool SameFolderAs(const FolderStamp& other) const {
        return identity == other.identity;
    }
};

// The folder's stamp; nothing when the path names no folder that can be opened.
[[nodiscard]] std::optional<FolderStamp> ReadFolderStamp(std::wstring_view folder);

// Reads a folder's stamp: ReadFolderStamp in the program.
using StampReader = std::function<std::optional<FolderStamp>(std::wstring_view folder)>;

// What kind of drive a root ("C:\") is: GetDriveTypeW in the program.
using DriveTypeQuery = std::function<UINT(const wchar_t* root)>;

// True for a UNC path or a folder on a network drive letter: notifications there depend
// on the server, so such a folder is listed every time.
[[nodiscard]] bool IsOnNetworkDrive(std::wstring_view folder,
                                    const DriveTypeQuery& driveType = ::GetDriveTypeW);

}  // namespace orvane
