#include "runtime/integer_text.h"

#include <optional>

namespace orvane {

// Written out by hand: std::to_wstring goes through the wide printf engine, which would be
// the only user of it in the program.
std::wstring FormatInteger(std::int64_t value) {
    // The magnitude as unsigned, so that the most negative value has one too.
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0)
        magnitude = 0 - magnitude;
    wchar_t digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    std::wstring text;
    text.reserve(count + 1);
    if (value < 0)
        text.push_back(L'-');
    while (count > 0)
        text.push_back(digits[--count]);
    return text;
}

namespace {

// The value of one digit in the given base; nothing when the character is not such a digit.
std::optional<unsigned> DigitValue(wchar_t c, unsigned base) {
    std::optional<unsigned> digit;
    if (c >= L'0' && c <= L'9') {
        digit = static_cast<unsigned>(c - L'0');
    } else if (c >= L'A' && c <= L'F') {
        digit = static_cast<unsigned>(c - L'A' + 10);
    } else if (c >= L'a' && c <= L'f') {
        digit = static_cast<unsigned>(c - L'a' + 10);
    }
    if (digit && *digit >= base)
        return std::nullopt;
    return digit;
}

}  // namespace

std::int64_t ParseInteger(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }

    unsigned base = 10;
    if (i < text.size() && text[i] == L'$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == L'%') {
        base = 2;
        ++i;
    }

    // Unsigned arithmetic wraps modulo 2^64, so an overlong number cannot overflow.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const std::optional<unsigned> digit = DigitValue(text[i], base);
        if (!digit)
            break;
        value = value * base + *digit;
    }
    if (negative)
        value = 0 - value;
    return static_cast<std::int64_t>(value);
}

}  // namespace orvane
