#pragma once
// Names in messages: a message box lays its text out in time that grows with the square of
// its length and grows taller than the screen, so a name that no path could be is cut.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// How many characters of a cut name a message shows: a dozen lines of a message box, which
// fits on any screen at once with its OK button.
inline constexpr std::size_t kShownNameLength = 1000;

// The name unchanged when it is no longer than a path can be (kLongestPath characters);
// else its first kShownNameLength characters followed by "…".
[[nodiscard]] std::wstring ShortenedForMessage(std::wstring_view name);

}  // namespace orvane
