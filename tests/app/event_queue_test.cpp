/*
 * Checks the per-thread event queue: repeated timer events collapse to one waiting entry per
 * timer, other events collapse only when equal to the last one waiting, a taken event no longer
 * blocks an equal one, SuppressEvents scopes nest, and ThreadEventQueue gives each thread its own
 * queue. Each case pushes a sequence into a fresh queue and drains it with Pop.
 */
#include "app/event_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvane {
namespace {

// Pushes everything before taking anything, so collapsing is judged against all that still waits;
// the loop ends when Pop returns an empty optional, which leaves the queue empty.
std::vector<Event> PushAllThenTake(EventQueue& queue, const std::vector<Event>& pushed) {
    for (const Event& event : pushed)
        queue.Push(event);
    std::vector<Event> taken;
    while (std::optional<Event> event = queue.Pop())
        taken.push_back(*event);
    return taken;
}

// While a box is open the timers fire on: each timer's event waits once, however often it
// fired; any other event is dropped only as a repeat of the last one.
TEST(EventQueue, KeepsOneWaitingEventPerTimerAndCollapsesOtherRepeatsAtTheTail) {
    const Event tick{EventKind::Timer, 1, 0, 0};
    const Event otherTimer{EventKind::Timer, 2, 0, 0};
    // Same kind and id as tick but a different third field; the "another window" case shows that
    // field keeps two timer events apart, so both wait.
    const Event otherWindow{EventKind::Timer, 1, 1, 0};
    const Event click{EventKind::Control, 9, 0, 0};
    // Differs from click only in the last field; in "another detail" it sits between two clicks,
    // so neither click repeats the tail and all three are kept.
    const Event focusNotice{EventKind::Control, 9, 0, 6};
    struct Case {
        const char* name;
        std::vector<Event> pushed;
        std::vector<Event> taken;
    };
    const Case cases[] = {
        {"ticks in a row", {tick, tick, tick}, {tick}},
        {"tick, click, tick", {tick, click, tick}, {tick, click}},
        {"two timers firing on", {tick, otherTimer, tick, otherTimer, tick}, {tick, otherTimer}},
        {"another window", {tick, otherWindow, tick}, {tick, otherWindow}},
        {"click, tick, click", {click, tick, click}, {click, tick, click}},
        {"another detail", {click, focusNotice, click}, {click, focusNotice, click}},
        {"clicks in a row", {click, click}, {click}},
    };
    for (const Case& c : cases) {
        EventQueue queue;
        EXPECT_EQ(PushAllThenTake(queue, c.pushed), c.taken) << c.name;
        EXPECT_TRUE(queue.Empty()) << c.name;
    }
}

// Collapsing only looks at events still waiting: after the first Pop the queue is empty, so the
// second tick is queued again.
TEST(EventQueue, AnEventTakenAlreadyDoesNotHideTheNextOne) {
    EventQueue queue;
    const Event tick{EventKind::Timer, 1, 0, 0};
    queue.Push(tick);
    EXPECT_EQ(queue.Pop(), tick);
    queue.Push(tick);
    EXPECT_EQ(queue.Pop(), tick);
    EXPECT_EQ(queue.Pop(), std::nullopt);
}

// The inner scope must restore the state the outer one set rather than turn queuing on; only after
// the outer scope ends does a push land.
TEST(EventQueue, QueuesNothingWhileSuppressedAndRestoresTheOuterState) {
    EventQueue queue;
    const Event click{EventKind::Control, 7, 0, 0};
    {
        SuppressEvents outer(queue);
        {
            SuppressEvents inner(queue);
            queue.Push(click);
        }
        // Leaving the inner change must not switch queuing back on.
        queue.Push(click);
        EXPECT_TRUE(queue.Empty());
    }
    queue.Push(click);
    EXPECT_EQ(queue.Pop(), click);
}

TEST(EventQueue, EachThreadHasItsOwnQueue) {
    const Event tick{EventKind::Timer, 1, 0, 0};
    ThreadEventQueue().Push(tick);
    // Starts true so that if the lambda never ran, the check still fails.
    bool otherThreadSawEvent = true;
    std::thread other([&] { otherThreadSawEvent = !ThreadEventQueue().Empty(); });
    other.join();
    EXPECT_FALSE(otherThreadSawEvent);
    // This Pop also takes the tick off this thread's queue, so later tests on the same thread
    // start from an empty queue.
    EXPECT_EQ(ThreadEventQueue().Pop(), tick);
}

}  // namespace
}  // namespace orvane
