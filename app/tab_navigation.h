#pragma once
// Which control Tab and Shift+Tab move the focus to.
#include <cstddef>
#include <optional>
#include <vector>

namespace orvane {

// `eligible` lists the window's controls in tab order and tells which can take the focus;
// `current` is the index of the focused control, or nothing when none of them has it.
// Returns the index of the next (or, when `backward`, the previous) eligible control,
// wrapping around, or nothing when none is eligible.
std::optional<std::size_t> NextTabStop(const std::vector<bool>& eligible,
                                       std::optional<std::size_t> current, bool backward);

}  // namespace orvane
