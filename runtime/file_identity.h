#pragma once
// Which file a name leads to, so that the same file reported again is told from another one
// that took its name.
#include <windows.h>

#include <optional>
#include <string_view>

namespace orvane {

struct FileIdentity {
    // The file's volume and its number there; a folder listing gives neither.
    bool numbered = false;
    DWORD volume = 0;
    ULONGLONG fileIndex = 0;
    ULONGLONG size = 0;
    ULONGLONG lastWritten = 0;

    [[nodiscard]] bool operator==(const FileIdentity&) const = default;

    // The same file, unchanged, as far as both tell: volume, number, size and last write
    // when both have numbers (some file systems give a number out again), else size and last
    // write.
    [[nodiscard]] bool SameFileAs(const FileIdentity& other) const {
        if (numbered && other.numbered && (volume != other.volume || fileIndex != other.fileIndex))
            return false;
        return size == other.size && lastWritten == other.lastWritten;
    }
};

// The identity of the file an open handle refers to.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(HANDLE file);

// The identity of the file at the path, asked without reading it (another program that holds
// the file does not stand in the way); nothing when no file is there.
[[nodiscard]] std::optional<FileIdentity> ReadFileIdentity(std::wstring_view path);

}  // namespace orvane
