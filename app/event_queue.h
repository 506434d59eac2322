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
    void Clear() { events_.clear(); }

    // While suppressed (the program itself is changing a control), nothing is queued.
    void Suppress(bool on) { suppressed_ = on; }
    bool Suppressed() const { return suppressed_; }

  private:
    std::deque<Event> events_;
    bool suppressed_ = false;
};

// The calling thread's queue: window procedures run on the thread that owns the window,
// so the events of a window always land in the queue of the thread that waits for them.
EventQueue& ThreadEventQueue();

// Suppresses queuing for its lifetime and then restores the previous state, so that
// nested changes do not switch queuing back on too early.
class SuppressEvents {
  public:
    explicit SuppressEvents(EventQueue& queue) : queue_(queue), was_(queue.Suppressed()) {
        queue_.Suppress(true);
    }
    ~SuppressEvents() { queue_.Suppress(was_); }
    SuppressEvents(const SuppressEvents&) = delete;
    SuppressEvents& operator=(const SuppressEvents&) = delete;

  private:
    EventQueue& queue_;
    bool was_;
};

}  // namespace orvane
