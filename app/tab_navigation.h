#pragma once
// Which control Tab and Shift+Tab move the focus to.
#include <vector>

namespace orvane {

// `eligible` lists the window's controls in tab order and tells which can take the focus;
// `current` is the index of the focused control, or -1 when none of them has it. Returns
// the index of the next (or, when `backward`, the previous) eligible control, wrapping
// around, or -1 when none is eligible.
int NextTabStop(const std::vector<bool>& eligible, int current, bool backward);

}  // namespace orvane
