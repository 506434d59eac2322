#pragma once
// Size-or-kind queries and the few file operations the launcher performs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// The most characters a path can have, "\\?\" prefix included.
inline constexpr std::size_t kLongestPath = 32767;

// PathSize results below zero.
inline constexpr std::int64_t kPathMissing = -1;  // nothing there (also the empty path)
inline constexpr std::int64_t kPathFolder = -2;   // a folder, an existing drive root or share root

// 0 or more: a file of that many bytes; kPathMissing or kPathFolder otherwise.
std::int64_t PathSize(std::wstring_view path);

// Creates the last component of the path (trailing blanks and separators removed).
// Non-zero when the folder was created; 0 for a missing parent or an existing folder.
[[nodiscard]] int CreateFolder(std::wstring_view path);

// Copies source over destination (an existing destination file is replaced). Non-zero
// when copied.
[[nodiscard]] int CopyFileTo(std::wstring_view source, std::wstring_view destination);

// Non-zero when the file was deleted.
[[nodiscard]] int RemoveFile(std::wstring_view path);

// True when the file exists but another program holds it open so that it cannot be
// opened exclusively (a browser or a virus scanner still busy with a fresh download).
bool IsHeldByAnotherProgram(std::wstring_view path);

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
