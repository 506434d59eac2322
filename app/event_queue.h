#pragma once
// The per-thread queue of toolkit events.
#include <deque>
#include <optional>

namespace orvane {

struct Event {
    int kind = 0;
    int source = 0;
    int window = 0;
    int detail = 0;
    bool operator==(const Event&) const = default;
};

class EventQueue {
public:
    // Appends the event unless it equals the one at the tail (so ticks that pile up while
    // nothing takes events leave one), or while queuing is suppressed.
    void Push(const Event& event);
    std::optional<Event> Pop();
    bool Empty() const { return events_.empty(); }

    // While suppressed (the program itself is changing a control), nothing is queued.
    void Suppress(bool on) { suppressed_ = on; }

private:
    std::deque<Event> events_;
    bool suppressed_ = false;
};

}  // namespace orvane
