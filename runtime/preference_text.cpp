#include "runtime/preference_text.h"

namespace orvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

std::string_view TrimLeadingBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    return text.substr(0, n);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

PreferenceEntry ParseLine(std::string_view line) {
    PreferenceEntry entry;
    if (line.front() == ';') {
        entry.kind = PreferenceEntry::Kind::Comment;
        line.remove_prefix(1);
        if (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        entry.key = line;
    } else if (line.front() == '[') {
        entry.kind = PreferenceEntry::Kind::Group;
        line.remove_prefix(1);
        entry.key = line.substr(0, line.find(']'));
    } else {
        entry.kind = PreferenceEntry::Kind::Key;
        const std::size_t equals = line.find('=');
        entry.key = TrimTrailingBlanks(line.substr(0, equals));
        if (equals != std::string_view::npos) {
            entry.value = TrimLeadingBlanks(line.substr(equals + 1));
        }
    }
    return entry;
}

// Entries above the first group header are the only ones the settings can reach.
std::size_t FirstGroupIndex(const std::vector<PreferenceEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == PreferenceEntry::Kind::Group)
            return i;
    }
    return entries.size();
}

}  // namespace

std::string DecodePreferenceBytes(std::string_view bytes) {
    if (bytes.size() >= kByteOrderMark.size() && bytes.substr(0, 3) == kByteOrderMark) {
        return std::string(bytes.substr(3));
    }
    // Without the mark every byte is one ISO 8859-1 character.
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::vector<PreferenceEntry> ParsePreferenceText(std::string_view utf8) {
    // The text ends at its first zero byte, as the stored buffer always has.
    utf8 = utf8.substr(0, utf8.find('\0'));

    std::vector<PreferenceEntry> entries;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t end = pos;
        while (end < utf8.size() && !IsLineBreak(utf8[end]))
            ++end;
        const std::string_view line = TrimLeadingBlanks(utf8.substr(pos, end - pos));
        if (!line.empty())
            entries.push_back(ParseLine(line));
        // Any run of CR and LF is one line break.
        while (end < utf8.size() && IsLineBreak(utf8[end]))
            ++end;
        pos = end;
    }
    return entries;
}

int FindPreferenceKey(const std::vector<PreferenceEntry>& entries, std::string_view key) {
    const std::size_t limit = FirstGroupIndex(entries);
    for (std::size_t i = 0; i < limit; ++i) {
        if (entries[i].kind == PreferenceEntry::Kind::Key &&
            EqualIgnoringAsciiCase(entries[i].key, key)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void PutPreference(std::vector<PreferenceEntry>& entries, std::string_view key,
                   std::string_view value) {
    const int found = FindPreferenceKey(entries, key);
    if (found >= 0) {
        entries[static_cast<std::size_t>(found)].key = key;
        entries[static_cast<std::size_t>(found)].value = value;
        return;
    }
    PreferenceEntry entry;
    entry.key = key;
    entry.value = value;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(FirstGroupIndex(entries)),
                   std::move(entry));
}

std::string FormatPreferenceText(const std::vector<PreferenceEntry>& entries) {
    std::string text = std::string(kByteOrderMark) + "\r\n";
    for (const PreferenceEntry& entry : entries) {
        switch (entry.kind) {
            case PreferenceEntry::Kind::Key:
                text += entry.key + " = " + entry.value;
                break;
            case PreferenceEntry::Kind::Comment:
                text += "; " + entry.key;
                break;
            case PreferenceEntry::Kind::Group:
                text += "[" + entry.key + "]";
                break;
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace orvane
