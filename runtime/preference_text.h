#pragma once
// Parsing and formatting of the preference file's text, apart from any file handling.
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct PreferenceEntry {
    enum class Kind { Group, Comment, Key };
    Kind kind = Kind::Key;
    std::string key;    // UTF-8; the group name or comment text for the other kinds
    std::string value;  // UTF-8, leading blanks skipped, trailing ones kept
};

// The file's bytes as UTF-8 text: a leading EF BB BF is dropped, a file without it is
// read as ISO 8859-1.
std::string DecodePreferenceBytes(std::string_view bytes);

// One entry per non-blank line; any run of CR and LF bytes is one line break, and the text
// ends at its first zero byte.
std::vector<PreferenceEntry> ParsePreferenceText(std::string_view utf8);

// Index of the key entry above the first group header whose key equals `key` with ASCII
// letters compared without case, or -1.
int FindPreferenceKey(const std::vector<PreferenceEntry>& entries, std::string_view key);

// Sets the key (existing entry, or a new one after the last entry above the first group).
void PutPreference(std::vector<PreferenceEntry>& entries, std::string_view key,
                   std::string_view value);

// The whole file as written: EF BB BF CR LF, then one line per entry, each ending in CR LF:
// "key = value", "; comment" or "[group]".
std::string FormatPreferenceText(const std::vector<PreferenceEntry>& entries);

}  // namespace orvane
