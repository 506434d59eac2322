#pragma once
// Letter case of ASCII letters alone: for extensions, keys and host names, which no locale's
// case mapping may touch.
#include <algorithm>
#include <string_view>

namespace orvane {

[[nodiscard]] constexpr wchar_t LowerAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

[[nodiscard]] inline bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return LowerAscii(x) == LowerAscii(y); });
}

[[nodiscard]] inline bool StartsWithIgnoringAsciiCase(std::wstring_view text,
                                                      std::wstring_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

[[nodiscard]] inline bool EndsWithIgnoringAsciiCase(std::wstring_view text,
                                                    std::wstring_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace orvane
