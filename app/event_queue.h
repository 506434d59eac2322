#pragma once
// Toolkit events and the per-thread queue that holds them.
#include <cstddef>
#include <deque>
#include <optional>

#include "app/toolkit_ids.h"

namespace orvane {

// What happened; the kinds keep the numbers they have always had.
enum class EventKind : int {
    None = 0,             // a window message that caused no event
    Control = 13100,      // source: the control; detail: the notification code
    Tray = 13102,         // source: the tray icon; detail: a TrayAction
    Timer = 13110,        // source: the timer
    Close = 13116,        // source: the window
    Signalled = 13120,    // source: the index of the handle WaitEvent was given
    ComeForward = 13121,  // another start of the program asks for the window; source: the window
};

// What the mouse did on a tray icon.
enum class TrayAction : int {
    LeftDown = 0,
    RightDown = 1,
    LeftDoubleClick = 2,
    RightDoubleClick = 3
};

struct Event {
    EventKind kind = EventKind::None;
    int source = 0;  // the number of the control, tray icon, timer or window, by kind
    int window = 0;  // the window it happened in
    int detail = 0;

    [[nodiscard]] ControlId Control() const { return static_cast<ControlId>(source); }
    [[nodiscard]] TimerId Timer() const { return static_cast<TimerId>(source); }
    [[nodiscard]] TrayIconId TrayIcon() const { return static_cast<TrayIconId>(source); }
    [[nodiscard]] TrayAction Tray() const { return static_cast<TrayAction>(detail); }
    [[nodiscard]] std::size_t HandleIndex() const { return static_cast<std::size_t>(source); }

    bool operator==(const Event&) const = default;
};

class EventQueue {
  public:
    // Appends the event unless it equals the one at the tail, or is a timer's event that
    // waits already (so the ticks of each timer that pile up while nothing takes events leave
    // one), or while queuing is suppressed.
    void Push(const Event& event);
    [[nodiscard]] std::optional<Event> Pop();
    [[nodiscard]] bool Empty() const { return events_.empty(); }
    void Clear() { events_.clear(); }

    // While suppressed (the program itself is changing a control), nothing is queued.
    void Suppress(bool on) { suppressed_ = on; }
    [[nodiscard]] bool Suppressed() const { return suppressed_; }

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
