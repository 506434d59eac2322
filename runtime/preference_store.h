#pragma once
// The store behind config.ini: one current file, read whole into a list of entries,
// written back whole when a created file is closed.
#include <string>
#include <string_view>

namespace orvane {

enum class OpenResult {
    Opened,
    Missing,     // no such file: the caller may create it
    Unreadable,  // the file is there but could not be read; it must not be replaced blindly
};

// Closes the current file, then opens an existing file and parses it. Never creates one.
// A file held by another program is tried again for about two seconds before it counts as
// unreadable.
OpenResult OpenExisting(std::wstring_view fileName);

// The key's value (trimmed of blanks and tabs), or the fallback unchanged.
std::wstring GetString(std::wstring_view key, std::wstring_view fallback);

// Writes a created file back (if modified) and releases it. False when a modified file
// could not be written; the old file then stays as it was.
bool CloseCurrent();

// Closes the current file, then starts a new one to be written at CloseCurrent. Returns
// false when the file could not be written (read-only file, folder without write access).
// The old file keeps its complete text until CloseCurrent replaces it in one step.
// Replacement files left beside it by an earlier run that ended mid-save are removed.
bool CreateNew(std::wstring_view fileName);

void PutString(std::wstring_view key, std::wstring_view value);

}  // namespace orvane
