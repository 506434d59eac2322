/*
 * Tests the decision rules that move a lobby file along its way. NextMove takes a file's stage
 * (waiting, settling, asking or deleting), what was just seen of the file, the clock, the arrival
 * time and the look and launch found. It returns the next action, the stage to enter, the result
 * to tell, and whether the file sets out anew. The table test builds one checked look and one
 * started launch, derives every stage and expected move from them, and runs each row through
 * NextMove. DueAt is checked for the time at which each stage next needs a step.
 */
#include "lobby/lobby_file_way.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orvane::test {
namespace {

// An arbitrary arrival time; every bound in the table is measured from it, and kSettled is when a
// fresh file's settle ends.
constexpr Milliseconds kArrived = 1'000'000;
constexpr Milliseconds kSettled = kArrived + kSettleMs;

// Indexes the array by the enum's value, so the names must stay in WayAction's declaration order;
// it lets a failing row print readable action names.
const char* NameOf(WayAction action) {
    constexpr const char* kNames[] = {"Look", "Launch", "Ask", "Delete", "Tell", "Forget"};
    return kNames[static_cast<int>(action)];
}

// Every stage against everything that can be seen of its file: one row each, read as
// "stage × seen at a moment → action, next stage, result".
TEST(LobbyFileWay, TheRulesAsATable) {
    FileLook checked;
    checked.result = LookResult::Checked;
    checked.outcome = {DispatchResult::Launched, L"E:\\p1\\", L"mednafen_p1.exe", L"host.bat", L"",
                       OriginVerdict::Lobby};
    // The launch below records this same identity as launched, so the Deleting stage built from it
    // refers to the file that was checked.
    checked.identity = FileIdentity{true, 7, 42, 60, 1234};
    FileLaunch started;
    started.result = LaunchResult::Started;
    started.outcome = checked.outcome;
    started.launched = checked.identity;
    // NextMove reads the outcome and identity for a Launch or Ask move through these two pointers,
    // so both objects must outlive every call below.
    const Found found{&checked, &started};

    // A Waiting holds the time its wait began and the time it is next due; a fresh file is due at
    // once because nothing has been looked at yet.
    const Waiting fresh{kArrived, kArrived, WaitCause::NotLookedAt};
    const Waiting held{kArrived, kArrived + kLookAgainMs, WaitCause::Held};
    const Waiting empty{kArrived, kArrived + kLookAgainMs, WaitCause::Empty};
    const Waiting denied{kArrived, kArrived + kLookAgainMs, WaitCause::Denied};
    // This wait began 25 s after arrival, so its own bound would fall later than the way's bound;
    // its row expects the way's bound to end it.
    const Waiting lateWait{kArrived + 25000, kArrived + 25000, WaitCause::Held};
    const Settling settling{checked, kSettled};
    const Deleting deleting{started.outcome, *started.launched, kSettled, kSettled};
    // The same outcome with an unrecorded origin; a launch that returns it with result Ask sends
    // the file to the Asking stage.
    DispatchOutcome unrecorded = checked.outcome;
    unrecorded.origin = OriginVerdict::Ask;
    FileLaunch asks = started;
    asks.result = LaunchResult::Ask;
    asks.outcome = unrecorded;
    const Asking asking{checked, unrecorded};

    const auto look = [](Waiting w) { return WayMove{WayAction::Look, w, std::nullopt, false}; };
    const auto tell = [](std::optional<DispatchResult> r = std::nullopt, bool anew = false) {
        return WayMove{WayAction::Tell, std::nullopt, r, anew};
    };
    const WayMove forget{WayAction::Forget, std::nullopt, std::nullopt, false};
    // A held delete keeps kSettled as the time its retries began and is looked at again
    // kLookAgainMs after now, so the rows differ only in the due time.
    const auto retry = [&](Milliseconds now) {
        return WayMove{WayAction::Delete,
                       Deleting{started.outcome, *started.launched, kSettled, now + kLookAgainMs},
                       std::nullopt, false};
    };
    // Bounds for a wait counted from arrival and for delete retries counted from the start of the
    // delete; one millisecond before each bound the file is retried, and at the bound it is told.
    const Milliseconds waitEnds = kArrived + kLongestWaitMs;
    const Milliseconds deleteEnds = kSettled + kLongestWaitMs;

    const struct Row {
        const char* name;
        FileStage stage;
        Seen seen;
        // For the note row, now is 100 ms before the note deadline and the expected retry lands
        // exactly on kArrived + kLongestNoteWaitMs instead of now + kLookAgainMs.
        Milliseconds now;
        WayMove move;
    } rows[] = {
        // Waiting: looked at.
        {"fresh, checked",
         fresh,
         Seen::Checked,
         kArrived,
         {WayAction::Launch, Settling{checked, kSettled}, std::nullopt, false}},
        {"fresh, refused", fresh, Seen::Refused, kArrived, tell()},
        {"fresh, unreadable", fresh, Seen::Unreadable, kArrived, tell(DispatchResult::Unreadable)},
        {"fresh, gone", fresh, Seen::Gone, kArrived, forget},
        {"fresh, held", fresh, Seen::Held, kArrived, look(held)},
        {"fresh, empty", fresh, Seen::Empty, kArrived, look(empty)},
        {"fresh, denied", fresh, Seen::Denied, kArrived, look(denied)},
        {"held, still held just before its bound", held, Seen::Held, waitEnds - 1,
         look({kArrived, waitEnds - 1 + kLookAgainMs, WaitCause::Held})},
        {"held, now empty: the wait goes on from its start", held, Seen::Empty, kArrived + 3000,
         look({kArrived, kArrived + 3000 + kLookAgainMs, WaitCause::Empty})},
        {"held at its bound", held, Seen::Held, waitEnds,
         tell(DispatchResult::HeldByAnotherProgram)},
        {"empty at its bound", empty, Seen::Empty, waitEnds,
         tell(DispatchResult::NoExecutableLine)},
        {"denied at its bound", denied, Seen::Denied, waitEnds, tell(DispatchResult::Unreadable)},
        {"a wait that began late ends with the way", lateWait, Seen::Held, kArrived + kLongestWayMs,
         tell(DispatchResult::HeldByAnotherProgram)},
        {"held, then checked",
         held,
         Seen::Checked,
         kArrived + 3000,
         {WayAction::Launch, Settling{checked, kArrived + 3000 + kSettleMs}, std::nullopt, false}},
        {"waiting when the launcher closes", held, Seen::Closing, kArrived + 3000,
         tell(DispatchResult::ClosedBeforeLaunch)},
        // Settling: launched.
        {"settled, changed", settling, Seen::Changed, kSettled,
         look({kSettled, kSettled, WaitCause::NotLookedAt})},
        {"settled, changed after the way's bound", settling, Seen::Changed,
         kArrived + kLongestWayMs, tell(DispatchResult::ChangedUnderItsName)},
        {"settled, held", settling, Seen::Held, kSettled,
         look({kSettled, kSettled + kLookAgainMs, WaitCause::Held})},
        {"settled, denied", settling, Seen::Denied, kSettled,
         look({kSettled, kSettled + kLookAgainMs, WaitCause::Denied})},
        {"settled, refused", settling, Seen::Refused, kSettled, tell()},
        {"settled, gone", settling, Seen::Gone, kSettled, forget},
        {"started, download deleted", settling, Seen::Deleted, kSettled,
         tell(DispatchResult::Launched)},
        {"started, its name taken by another file", settling, Seen::Replaced, kSettled,
         tell(DispatchResult::Launched, true)},
        {"started, download written since", settling, Seen::Touched, kSettled,
         tell(DispatchResult::LaunchedDownloadKept)},
        {"started, download kept", settling, Seen::Kept, kSettled,
         tell(DispatchResult::LaunchedDownloadKept)},
        {"started, delete held", settling, Seen::DeleteHeld, kSettled, retry(kSettled)},
        {"settling when the launcher closes", settling, Seen::Closing, kSettled - 1,
         tell(DispatchResult::ClosedBeforeLaunch)},
        {"settled, no note yet: the launch is tried again",
         settling,
         Seen::AwaitNote,
         kSettled,
         {WayAction::Launch, Settling{checked, kSettled + kLookAgainMs}, std::nullopt, false}},
        {"settled, no note yet, until 2 s after arrival",
         settling,
         Seen::AwaitNote,
         kArrived + kLongestNoteWaitMs - 100,
         {WayAction::Launch, Settling{checked, kArrived + kLongestNoteWaitMs}, std::nullopt,
          false}},
        // Asking: the player's answer.
        {"answered yes",
         asking,
         Seen::AnsweredYes,
         kArrived + 20000,
         {WayAction::Launch, Settling{checked, kArrived + 20000, true}, std::nullopt, false}},
        {"answered no, or not in time", asking, Seen::AnsweredNo, kArrived + 70000,
         tell(DispatchResult::OriginNotConfirmed)},
        {"asking when the launcher closes", asking, Seen::Closing, kArrived + 3000,
         tell(DispatchResult::ClosedBeforeLaunch)},
        // Deleting: the delete tried again.
        {"deleted", deleting, Seen::Deleted, kSettled + 250, tell(DispatchResult::Launched)},
        {"gone meanwhile", deleting, Seen::Gone, kSettled + 250, tell(DispatchResult::Launched)},
        {"still held", deleting, Seen::DeleteHeld, deleteEnds - 1, retry(deleteEnds - 1)},
        {"still held at its bound", deleting, Seen::DeleteHeld, deleteEnds,
         tell(DispatchResult::LaunchedDownloadKept)},
        {"its name taken by another file", deleting, Seen::Replaced, kSettled + 250,
         tell(DispatchResult::Launched, true)},
        {"written since its copy", deleting, Seen::Touched, kSettled + 250,
         tell(DispatchResult::LaunchedDownloadKept)},
        {"held when the launcher closes", deleting, Seen::Closing, kSettled + 250,
         tell(DispatchResult::LaunchedDownloadKept)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row passes kArrived as the arrival time, so the way's bound and the note deadline
        // are measured from the same moment the stages were built on.
        const WayMove move = NextMove(row.stage, row.seen, row.now, kArrived, found);
        // Comparing the action names first gives a readable message when only the action differs;
        // the equality check below also covers the stage, the result and the anew flag.
        EXPECT_STREQ(NameOf(move.action), NameOf(row.move.action));
        EXPECT_TRUE(move == row.move);
    }
    // The one row whose launch finds that the player must be asked.
    const WayMove ask = NextMove(settling, Seen::Ask, kSettled, kArrived, {&checked, &asks});
    // This row needs the launch that answers Ask, so it gets its own Found instead of the shared
    // one.
    EXPECT_TRUE(ask == (WayMove{WayAction::Ask, asking, std::nullopt, false}));
}

// DueAt returns each stage's own due field; an Asking stage is never due by the clock, because
// only the player's answer moves it on.
TEST(LobbyFileWay, EachStageIsDueForItsOwnStep) {
    EXPECT_EQ(DueAt(Waiting{1, 250, WaitCause::Held}), 250u);
    EXPECT_EQ(DueAt(Settling{{}, 500}), 500u);
    EXPECT_EQ(DueAt(Deleting{{}, {}, 1, 750}), 750u);
    EXPECT_EQ(DueAt(Asking{}), std::numeric_limits<Milliseconds>::max());
}

}  // namespace
}  // namespace orvane::test
