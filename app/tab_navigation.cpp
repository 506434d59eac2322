#include "app/tab_navigation.h"

namespace orvane {

int NextTabStop(const std::vector<bool>& eligible, int current, bool backward) {
    const int count = static_cast<int>(eligible.size());
    if (count == 0)
        return -1;
    // Without a focused control the search starts just outside the list, so that Tab
    // finds the first control and Shift+Tab the last.
    if (current < 0 || current >= count)
        current = backward ? count : -1;
    const int step = backward ? -1 : 1;
    for (int i = 1; i <= count; ++i) {
        const int index = ((current + step * i) % count + count) % count;
        if (eligible[static_cast<std::size_t>(index)])
            return index;
    }
    return -1;
}

}  // namespace orvane
