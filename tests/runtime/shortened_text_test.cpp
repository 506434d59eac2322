#include "runtime/shortened_text.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/file_services.h"

namespace orvane {
namespace {

TEST(ShortenedForMessage, CutsOnlyNamesLongerThanAnyPath) {
    const std::wstring longest(kLongestPath, L'a');
    const std::wstring shown(kShownNameLength, L'a');
    // A character outside the basic plane across the cut stays whole or goes whole.
    const std::wstring pair = L"\U0001F3AE";
    const std::wstring pairAtCut =
        std::wstring(kShownNameLength - 1, L'b') + pair + std::wstring(kLongestPath, L'b');
    const struct {
        const char* name;
        std::wstring text;
        std::wstring shortened;
    } cases[] = {
        {"empty", L"", L""},
        {"usual name", L"mednafen_p1.exe", L"mednafen_p1.exe"},
        {"as long as a path can be", longest, longest},
        {"one character longer", longest + L"a", shown + L"\u2026"},
        {"ten mebibytes", std::wstring(10 * 1024 * 1024, L'a'), shown + L"\u2026"},
        {"a surrogate pair at the cut", pairAtCut,
         std::wstring(kShownNameLength - 1, L'b') + L"\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortenedForMessage(c.text), c.shortened);
    }
}

}  // namespace
}  // namespace orvane
