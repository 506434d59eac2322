#include "runtime/preference_text.h"

#include "runtime/text_encoding.h"

namespace orvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}
bool IsLineBreak(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

std::wstring_view TrimBlanks(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::wstring DecodePreferenceBytes(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark))
        return FromUtf8(bytes.substr(kByteOrderMark.size()));
    // Without the mark every byte is the character of the same number.
    std::wstring text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return text;
}

std::vector<Preference> ParsePreferenceText(std::wstring_view text) {
    text = text.substr(0, text.find(L'\0'));

    std::vector<Preference> preferences;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        const std::wstring_view line = TrimBlanks(text.substr(pos, end - pos));
        // Keys below the first group header are never read.
        if (!line.empty() && line.front() == L'[')
            break;
        if (!line.empty() && line.front() != L';') {
            const std::size_t equals = line.find(L'=');
            Preference preference;
            preference.key = TrimBlanks(line.substr(0, equals));
            if (equals != std::wstring_view::npos)
                preference.value = TrimBlanks(line.substr(equals + 1));
            preferences.push_back(std::move(preference));
        }
        // Any run of CR and LF is one line break.
        while (end < text.size() && IsLineBreak(text[end]))
            ++end;
        pos = end;
    }
    return preferences;
}

std::optional<std::wstring> FindPreference(const std::vector<Preference>& preferences,
                                           std::wstring_view key) {
    for (const Preference& preference : preferences) {
        if (EqualIgnoringAsciiCase(preference.key, key))
            return preference.value;
    }
    return std::nullopt;
}

std::string FormatPreferenceText(const std::vector<Preference>& preferences) {
    std::string text = std::string(kByteOrderMark) + "\r\n";
    for (const Preference& preference : preferences)
        text += ToUtf8(preference.key) + " = " + ToUtf8(preference.value) + "\r\n";
    return text;
}

}  // namespace orvane
