#include "app/event_queue.h"

namespace orvane {

void EventQueue::Push(const Event& event) {
    if (suppressed_)
        return;
    if (!events_.empty() && events_.back() == event)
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
