#pragma once
// Names in messages: a message box lays its text out in time that grows with the square of
// its length and grows taller than the screen, so a name that no path could be is cut.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// How many characters of a cut name a message shows: one line of a message box that fits on
// a screen 1024 pixels wide with its OK button, even where the box does not break a name
// without blanks (Wine's does not: 1,000 characters made it 7,000 pixels wide).
inline constexpr std::size_t kShownNameLength = 100;

// The name unchanged when it is no longer than a path can be (kLongestPath characters);
// else its first kShownNameLength characters followed by "…".
[[nodiscard]] std::wstring ShortenedForMessage(std::wstring_view name);

}  // namespace orvane
