/*
 * Decides a lobby file's next move from its current stage and what was just seen of it, with no
 * state of its own: NextMove dispatches on the stage variant to one From* function, which returns
 * a WayMove carrying the next stage or an end. The shared helpers put two limits on waiting, one
 * from when the wait began and one from the file's arrival. They also decide what a started
 * download's delete result ends in. Each function is pure, so the caller must keep the returned
 * stage and call NextMove again when DueAt says it is due.
 */
#include "lobby/lobby_file_way.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// With no result given, the Tell leaves the verdict to the step that saw the file, as a Refused
// look does with its outcome.
WayMove Tell(std::optional<DispatchResult> result = std::nullopt) {
    return {WayAction::Tell, std::nullopt, result, false};
}

WayMove Forget() {
    return {WayAction::Forget, std::nullopt, std::nullopt, false};
}

WayMove Next(WayAction action, FileStage stage) {
    return {action, std::move(stage), std::nullopt, false};
}

// What a wait that reached its bound is told as.
DispatchResult VerdictAfterWait(WaitCause cause) {
    switch (cause) {
        case WaitCause::Empty:
            return DispatchResult::NoExecutableLine;  // still empty: it names nothing
        case WaitCause::Denied:
            return DispatchResult::Unreadable;
        // NotLookedAt and Held both end as HeldByAnotherProgram.
        case WaitCause::NotLookedAt:
        case WaitCause::Held:
            break;
    }
    return DispatchResult::HeldByAnotherProgram;
}

// Gives nothing for any other Seen value; BeforeLaunch only calls it for Held, Empty and Denied,
// so its dereference always finds a cause.
std::optional<WaitCause> CauseOf(Seen seen) {
    switch (seen) {
        case Seen::Held:
            return WaitCause::Held;
        case Seen::Empty:
            return WaitCause::Empty;
        case Seen::Denied:
            return WaitCause::Denied;
        default:
            return std::nullopt;
    }
}

// Ends the wait at whichever limit comes first. For example, since=1000 and now=11000 gives 10000
// >= kLongestWaitMs, so it is told; otherwise the next look is at now+250.
WayMove Wait(WaitCause cause, Milliseconds since, Milliseconds now, Milliseconds arrivedAt) {
    if (now - since >= kLongestWaitMs || now - arrivedAt >= kLongestWayMs)
        return Tell(VerdictAfterWait(cause));
    return Next(WayAction::Look, Waiting{since, now + kLookAgainMs, cause});
}

// A started file: what became of its download decides how its way ends.
WayMove AfterStart(Seen seen, Milliseconds now, const DispatchOutcome& outcome,
                   const std::optional<FileIdentity>& launched, Milliseconds startedAt) {
    switch (seen) {
        case Seen::Deleted:
            return Tell(DispatchResult::Launched);
        // The launch stands, and setOutAnew makes the file now under the name start out as a new
        // download.
        case Seen::Replaced: {
            WayMove move = Tell(DispatchResult::Launched);
            move.setOutAnew = true;
            return move;
        }
        case Seen::DeleteHeld:
            // A held delete is retried only when the copied file's identity is known, and only
            // within 10 s of the start. With startedAt=5000 and now=15000, 10000 is not below
            // 10000, so the download is kept.
            if (launched && now - startedAt < kLongestWaitMs) {
                return Next(WayAction::Delete,
                            Deleting{outcome, *launched, startedAt, now + kLookAgainMs});
            }
            break;
        default:
            break;
    }
    return Tell(DispatchResult::LaunchedDownloadKept);
}

// A file not launched (yet): what its look, or a launch that did not go ahead, comes to.
WayMove BeforeLaunch(Seen seen, Milliseconds waitSince, Milliseconds now, Milliseconds arrivedAt) {
    switch (seen) {
        case Seen::Refused:
            return Tell();
        case Seen::Unreadable:
            return Tell(DispatchResult::Unreadable);
        case Seen::Held:
        case Seen::Empty:
        case Seen::Denied:
            return Wait(*CauseOf(seen), waitSince, now, arrivedAt);
        case Seen::Closing:
            return Tell(DispatchResult::ClosedBeforeLaunch);
        // Gone and every Seen not listed above end silently.
        default:
            break;
    }
    return Forget();
}

WayMove FromWaiting(const Waiting& waiting, Seen seen, Milliseconds now, Milliseconds arrivedAt,
                    const Found& found) {
    // Checked without a look falls through to BeforeLaunch, which forgets the file.
    if (seen == Seen::Checked && found.look)
        return Next(WayAction::Launch, Settling{*found.look, now + kSettleMs});
    // The wait counts from the first look that found the file waiting.
    return BeforeLaunch(seen, waiting.cause == WaitCause::NotLookedAt ? now : waiting.since, now,
                        arrivedAt);
}

WayMove FromSettling(const Settling& settling, Seen seen, Milliseconds now, Milliseconds arrivedAt,
                     const Found& found) {
    switch (seen) {
        // The next try comes 250 ms later, but never past 2 s from arrival. For example,
        // arrivedAt=0 and now=1900 gives min(2150, 2000), which is 2000.
        case Seen::AwaitNote:
            return Next(WayAction::Launch,
                        Settling{settling.checked,
                                 std::min(now + kLookAgainMs, arrivedAt + kLongestNoteWaitMs),
                                 settling.originConfirmed});
        case Seen::Ask:
            return Next(WayAction::Ask,
                        Asking{settling.checked,
                               found.launch ? found.launch->outcome : settling.checked.outcome});
        case Seen::Changed:
            // Looked at afresh at once; a name that keeps changing ends all the same.
            if (now - arrivedAt >= kLongestWayMs)
                return Tell(DispatchResult::ChangedUnderItsName);
            return Next(WayAction::Look, Waiting{now, now, WaitCause::NotLookedAt});
        case Seen::Deleted:
        case Seen::DeleteHeld:
        case Seen::Touched:
        case Seen::Replaced:
        case Seen::Kept:
            // The launch happened at this step, so now becomes startedAt, from which the 10 s
            // delete bound counts.
            return AfterStart(seen, now, found.launch ? found.launch->outcome : DispatchOutcome{},
                              found.launch ? found.launch->launched : std::nullopt, now);
        default:
            break;
    }
    return BeforeLaunch(seen, now, now, arrivedAt);
}

WayMove FromAsking(const Asking& asking, Seen seen, Milliseconds now) {
    switch (seen) {
        case Seen::AnsweredYes:
            // endsAt is now, so the confirmed file launches at its next step without settling
            // again.
            return Next(WayAction::Launch, Settling{asking.checked, now, true});
        case Seen::Closing:
            return Tell(DispatchResult::ClosedBeforeLaunch);
        default:
            break;
    }
    // No, or no answer: the download stays, not started.
    return Tell(DispatchResult::OriginNotConfirmed);
}

WayMove FromDeleting(const Deleting& deleting, Seen seen, Milliseconds now) {
    switch (seen) {
        case Seen::Deleted:
        case Seen::DeleteHeld:
        case Seen::Touched:
        case Seen::Replaced:
        case Seen::Kept:
            return AfterStart(seen, now, deleting.outcome, deleting.launched, deleting.startedAt);
        // A download that vanished between delete tries still counts as launched.
        case Seen::Gone:
            return Tell(DispatchResult::Launched);
        default:
            break;
    }
    // Closing, or anything else: the download stays.
    return Tell(DispatchResult::LaunchedDownloadKept);
}

}  // namespace

Milliseconds DueAt(const FileStage& stage) {
    if (const auto* waiting = std::get_if<Waiting>(&stage))
        return waiting->lookAt;
    if (const auto* settling = std::get_if<Settling>(&stage))
        return settling->endsAt;
    // The largest time means an asking file is never due; only the player's answer moves it.
    if (std::holds_alternative<Asking>(stage))
        return std::numeric_limits<Milliseconds>::max();
    // Deleting is the only alternative left, so std::get cannot throw here.
    return std::get<Deleting>(stage).tryAt;
}

WayMove NextMove(const FileStage& stage, Seen seen, Milliseconds now, Milliseconds arrivedAt,
                 const Found& found) {
    if (const auto* waiting = std::get_if<Waiting>(&stage))
        return FromWaiting(*waiting, seen, now, arrivedAt, found);
    if (const auto* settling = std::get_if<Settling>(&stage))
        return FromSettling(*settling, seen, now, arrivedAt, found);
    if (const auto* asking = std::get_if<Asking>(&stage))
        return FromAsking(*asking, seen, now);
    return FromDeleting(std::get<Deleting>(stage), seen, now);
}

}  // namespace orvane
