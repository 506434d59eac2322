#include "runtime/text_encoding.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(TextEncoding, RoundTripsUtf8AndDecodesTheAnsiCodePage) {
    const std::wstring text = L"Загрузки \u2192 games\\rom";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(FromUtf8("\xC3\xA9"), L"\u00E9");
    EXPECT_EQ(FromUtf8("\xFF"), L"\uFFFD");
    // The tests run with the Russian ANSI code page, as the launcher's users have it.
    EXPECT_EQ(FromAnsi("\xCF\xF0\xE8\xE2\xE5\xF2"), L"Привет");
    EXPECT_EQ(FromAnsi(""), L"");
}

}  // namespace
}  // namespace orvane
