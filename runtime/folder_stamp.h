#pragma once
// Which folder a path names, and whether it is on a network drive.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Which folder a path names at the moment and when its list of entries last changed: a
// folder deleted and made again, or renamed away and another put in its place, gives
// another stamp, and so does (on NTFS and Unix file systems) any name added or removed.
struct FolderStamp {
    DWORD volume = 0;
    ULONGLONG fileIndex = 0;
    ULONGLONG created = 0;
    ULONGLONG lastWritten = 0;

    [[nodiscard]] bool operator==(const FolderStamp&) const = default;

    // The same folder, wherever it went meanwhile and whatever it holds now. No times: under
    // Wine a folder's creation time follows its last write.
    [[nodiscard]] bool SameFolderAs(const FolderStamp& other) const {
        return volume == other.volume && fileIndex == other.fileIndex;
    }
};

// The folder's stamp; nothing when the path names no folder that can be opened.
[[nodiscard]] std::optional<FolderStamp> ReadFolderStamp(std::wstring_view folder);

// True for a UNC path or a folder on a network drive letter: notifications there depend
// on the server, so such a folder is listed every time.
[[nodiscard]] bool IsOnNetworkDrive(std::wstring_view folder);

}  // namespace orvane
