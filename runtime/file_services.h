#pragma once
// Size-or-kind queries and the few file operations the launcher performs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/unique_handles.h"

namespace orvane {

// The most characters a path can have, "\\?\" prefix included.
inline constexpr std::size_t kLongestPath = 32767;

enum class PathKind {
    Missing,  // nothing there (also the empty path)
    Folder,   // a folder, an existing drive root or share root
    File,
};

// What a path names, and a file's size in bytes.
struct PathInfo {
    PathKind kind = PathKind::Missing;
    std::uint64_t size = 0;  // 0 unless a file

    [[nodiscard]] static constexpr PathInfo Missing() { return {}; }
    [[nodiscard]] static constexpr PathInfo Folder() { return {PathKind::Folder, 0}; }
    [[nodiscard]] static constexpr PathInfo File(std::uint64_t bytes) {
        return {PathKind::File, bytes};
    }
    [[nodiscard]] bool operator==(const PathInfo&) const = default;

    [[nodiscard]] bool IsFolder() const { return kind == PathKind::Folder; }
    // An executable or a ROM counts as present only when it holds something.
    [[nodiscard]] bool IsNonEmptyFile() const { return kind == PathKind::File && size > 0; }
    [[nodiscard]] bool IsEmptyFile() const { return kind == PathKind::File && size == 0; }
};

[[nodiscard]] PathInfo PathSize(std::wstring_view path);

// Creates the last component of the path (trailing blanks and separators removed). True
// when the folder was created; false for a missing parent or an existing folder.
[[nodiscard]] bool CreateFolder(std::wstring_view path);

// Copies source over destination (an existing destination file is replaced). True when
// copied.
[[nodiscard]] bool CopyFileTo(std::wstring_view source, std::wstring_view destination);

// What an open or a delete came to, as far as the launcher tells the causes apart.
enum class FileAccess {
    Done,
    Missing,  // no such file
    Held,     // another program holds the file (a sharing or lock violation): try again
    Denied,   // access denied: read-only, being deleted, or not the user's to touch
    Failed,   // anything else
};

// The cause of the calling thread's last error, after an open or a delete.
[[nodiscard]] FileAccess LastFileAccess();

// True when the path's attributes can be read and say read-only (or a folder): access denied
// to it is its nature, not a passing state. A file pending deletion refuses its attributes too.
[[nodiscard]] bool IsReadOnlyFile(std::wstring_view path);

// Deletes the file.
[[nodiscard]] FileAccess RemoveFile(std::wstring_view path);

// Opens the file for reading while others may only read it: nothing writes, renames or
// deletes it until the handle is closed. Held while another program writes it or holds it
// for itself.
struct OpenedFile {
    UniqueFile handle;
    FileAccess access = FileAccess::Failed;
};
[[nodiscard]] OpenedFile OpenKeptAsItIs(std::wstring_view path);

// Whether the path holds a character that a folder search takes as a wildcard ("*", "?", and
// "<", ">", '"', which no file name holds): a search for it would answer for whatever matches.
[[nodiscard]] bool HasWildcard(std::wstring_view path);

// Whether two names or paths are the same to the file system: equal but for letter case,
// compared character by character as NTFS compares names.
[[nodiscard]] bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b);

// The absolute form of a path as the platform resolves it (against the current folder), or
// the path itself when it cannot be resolved.
[[nodiscard]] std::wstring FullPathOf(std::wstring_view path);

// The form of a path that the platform accepts at any length: paths of 260 characters
// or more get the "\\?\" (or "\\?\UNC\") prefix; shorter ones are returned unchanged.
std::wstring LongPathForm(std::wstring_view path);

}  // namespace orvane
