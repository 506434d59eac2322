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

    // The one notion of "the same file": volume, number, size and last write when both have
    // numbers (some file systems give a number out again), else size and last write.
    [[nodiscard]] bool SameFileAs(const FileIdentity& other) const {
        return MatchWith(other) == Match::Same;
    }

    enum class Match {
        Same,     // the same file, unchanged
        Touched,  // the same file (volume and number), written or resized since
        Other,    // another file
    };
    [[nodiscard]] Match MatchWith(const FileIdentity& other) const {
        const bool unchanged = size == other.size && lastWritten == other.lastWritten;
        if (!numbered || !other.numbered)
            return unchanged ? Match::Same : Match::Other;
        if (volume != other.volume || fileIndex != other.fileIndex)
            return Match::Other;
        return unchanged ? Match::Same : Match::Touched;
    }
};

// The identity of the file an open handle refers to.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(HANDLE file);

// The identity of the file at the path, asked without reading it (another program that holds
// the file does not stand in the way); nothing when no file is there.
[[nodiscard]] std::optional<FileIdentity> ReadFileIdentity(std::wstring_view path);

// What became of a delete of one known file under a path.
enum class IdentifiedDelete {
    Deleted,   // it was that file, and it is deleted
    Gone,      // no file under the path
    Held,      // another program keeps it from being deleted just now: try again
    Touched,   // that file, but written or resized since: not deleted
    Replaced,  // another file bears the name now: not deleted
    Failed,    // anything else: not deleted
};

// Deletes the file under the path only when it is that file, unchanged: it is opened, its
// identity read through the handle and the delete set through the same handle, so that
// another file that took the name meanwhile is never deleted. Where the system allows it the
// name is freed at once, even while another program still has the file open.
[[nodiscard]] IdentifiedDelete DeleteIfSameFile(std::wstring_view path, const FileIdentity& file);

}  // namespace orvane
