#include "runtime/integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace orvane {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(IntegerText, ParsesTheFileForms) {
    struct Case {
        const wchar_t* text;
        std::int64_t expected;
    };
    const Case cases[] = {
        {L"1", 1},
        {L"0", 0},
        {L"", 0},
        {L"yes", 0},
        {L"true", 0},
        {L"-12abc", -12},
        {L"  +7", 7},
        {L"\t-0", 0},
        {L"- 5", 0},  // a blank after the sign ends the number
        {L"$1F", 31},
        {L"$ff", 255},
        {L"-$10", -16},
        {L"$", 0},
        {L"$G", 0},
        {L"%101", 5},
        {L"%102", 2},
        {L"%", 0},
        {L"007", 7},
        {L"9223372036854775807", kMax},
        {L"-9223372036854775808", kMin},
        {L"$7FFFFFFFFFFFFFFF", kMax},
        {L"$8000000000000000", kMin},
        // Longer numbers wrap modulo 2^64.
        {L"9223372036854775808", kMin},
        {L"18446744073709551615", -1},
        {L"18446744073709551616", 0},
        {L"-18446744073709551617", -1},
        {L"$10000000000000001", 1},
        {L"%11111111111111111111111111111111111111111111111111111111111111111", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInteger(c.text), c.expected) << testing::PrintToString(c.text);
    }
}

TEST(IntegerText, ParsesAThousandDigitsWithoutOverflow) {
    std::wstring digits(1000, L'9');
    // 10^1000 - 1 modulo 2^64 is -1 modulo 2^64, since 10^1000 is a multiple of 2^64.
    EXPECT_EQ(ParseInteger(digits), -1);
}

TEST(IntegerText, FormatsSignedDecimalThatParsesBack) {
    struct Case {
        std::int64_t value;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, L"0"},
        {1, L"1"},
        {-1, L"-1"},
        {31, L"31"},
        {kMax, L"9223372036854775807"},
        {kMin, L"-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatInteger(c.value), c.expected);
        EXPECT_EQ(ParseInteger(FormatInteger(c.value)), c.value);
    }
}

}  // namespace
}  // namespace orvane
