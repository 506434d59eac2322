#pragma once
// Parsing and formatting of config.ini's text, apart from any file handling.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One "key = value" line.
struct Preference {
    std::wstring key;
    std::wstring value;

    bool operator==(const Preference&) const = default;
};

// The file's bytes as text: after a leading EF BB BF the rest is UTF-8 (invalid sequences
// become U+FFFD); a file without it is ISO 8859-1.
std::wstring DecodePreferenceBytes(std::string_view bytes);

// The key lines above the first group header ("[name]"), in file order, key and value
// trimmed of blanks and tabs; comment lines (";") are skipped, a line without "=" is a key
// with an empty value. Any run of CR and LF is one line break, and the text ends at its
// first zero character.
std::vector<Preference> ParsePreferenceText(std::wstring_view text);

// The value of the first preference whose key equals `key` with ASCII letters compared
// without case; nothing when there is none.
std::optional<std::wstring> FindPreference(const std::vector<Preference>& preferences,
                                           std::wstring_view key);

// The whole file as written: EF BB BF CR LF, then "key = value" CR LF per preference, in
// UTF-8.
std::string FormatPreferenceText(const std::vector<Preference>& preferences);

}  // namespace orvane
