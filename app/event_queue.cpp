#include "app/event_queue.h"

#include <algorithm>

namespace orvane {

void EventQueue::Push(const Event& event) {
    if (suppressed_)
        return;
    if (!events_.empty() && events_.back() == event)
        return;
    // A timer that fires while events wait (a box is open) needs handling once, not once per
    // time it fired.
    if (event.kind == EventKind::Timer &&
        std::find(events_.begin(), events_.end(), event) != events_.end())
        return;
    events_.push_back(event);
}

std::optional<Event> EventQueue::Pop() {
    if (events_.empty())
        return std::nullopt;
    Event event = events_.front();
    events_.pop_front();
    return event;
}

EventQueue& ThreadEventQueue() {
    thread_local EventQueue queue;
    return queue;
}

}  // namespace orvane
