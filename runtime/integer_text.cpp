#include "runtime/integer_text.h"

namespace orvane {

// Written digit by digit: the library's conversions would bring the whole wide printf
// machinery into the program for this one use.
std::wstring FormatInteger(std::int64_t value) {
    // The magnitude as unsigned, so that the most negative value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    wchar_t digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    std::wstring text;
    text.reserve(count + 1);
    if (value < 0)
        text += L'-';
    while (count > 0)
        text += digits[--count];
    return text;
}

namespace {

// The value of one digit in the given base, or -1 when the character is not such a digit.
int DigitValue(wchar_t c, unsigned base) {
    int digit = -1;
    if (c >= L'0' && c <= L'9') {
        digit = c - L'0';
    } else if (c >= L'A' && c <= L'F') {
        digit = c - L'A' + 10;
    } else if (c >= L'a' && c <= L'f') {
        digit = c - L'a' + 10;
    }
    return digit >= 0 && static_cast<unsigned>(digit) < base ? digit : -1;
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
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            break;
        value = value * base + static_cast<unsigned>(digit);
    }
    if (negative)
        value = 0 - value;
    return static_cast<std::int64_t>(value);
}

}  // namespace orvane
