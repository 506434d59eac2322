#include "app/tab_navigation.h"

namespace orvane {

std::optional<std::size_t> NextTabStop(const std::vector<bool>& eligible,
                                       std::optional<std::size_t> current, bool backward) {
    const std::size_t count = eligible.size();
    if (count == 0)
        return std::nullopt;
    // Without a focused control the search starts just before the first control (Tab) or
    // just after the last (Shift+Tab), which wrapping around makes the last or the first.
    std::size_t from = backward ? 0 : count - 1;
    if (current && *current < count)
        from = *current;
    for (std::size_t i = 1; i <= count; ++i) {
        const std::size_t index = backward ? (from + count - i) % count : (from + i) % count;
        if (eligible[index])
            return index;
    }
    return std::nullopt;
}

}  // namespace orvane
