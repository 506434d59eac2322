#pragma once
// How numbers look in the settings file.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// Signed decimal, no plus sign, no leading zeros.
std::wstring FormatInteger(std::int64_t value);

// Leading blanks, optional sign, then "$" hex, "%" binary or decimal digits, up to the
// first character that is not a digit. No digits give 0; long digit strings wrap modulo 2^64.
std::int64_t ParseInteger(std::wstring_view text);

}  // namespace orvane
