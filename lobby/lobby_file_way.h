#pragma once
// The rules of a lobby file's way, as one table: a file's stage and what was just seen of it
// give its next stage and what to do. Each stage carries exactly what it knows; a file's end
// (launched, told, forgotten) is no stage but what the way comes to.
//
//   waiting ──look: checked──▶ settling ──500 ms, launch──▶ started: download deleted ─▶ end
//    ▲  held, empty, denied:      │ changed under its name      │ delete held
//    │  looked at every 250 ms    │ or settings: looked at      ▼
//    │  for at most 10 s          │ again at once             deleting: tried every 250 ms
//    └────────────────────────────┘                             for at most 10 s
//
// Bounds nothing resets: a wait ends within 10 s of its start, the way to a launch within
// 30 s of the file's arrival, a delete within 10 s of the start. A file gone is forgotten
// without a word; anything else the way ends with is told (a launch to the journal only).
#include <optional>
#include <variant>

#include "lobby/batch_dispatch.h"
#include "lobby/dispatch_outcome.h"
#include "runtime/clock.h"
#include "runtime/file_identity.h"

namespace orvane {

// A waiting file is looked at again, and a launched download's delete tried again, this
// often; each for at most kLongestWaitMs.
inline constexpr Milliseconds kLookAgainMs = 250;
inline constexpr Milliseconds kLongestWaitMs = 10000;
// A checked file is left alone this long before it is copied: a browser or a virus scanner
// that still has business with a fresh download is done by then.
inline constexpr Milliseconds kSettleMs = 500;
// The whole way from a file's arrival to its launch, however often it changed meanwhile.
inline constexpr Milliseconds kLongestWayMs = 30000;
// A browser notes where a download came from a moment after it gave the file its name: a
// file without a note, on a volume that keeps notes, waits for one this long from arrival.
inline constexpr Milliseconds kLongestNoteWaitMs = 2000;

// Why a file waits.
enum class WaitCause {
    NotLookedAt,  // it has just come
    Held,         // another program holds it
    Empty,        // nothing in it yet
    Denied,       // refused to this program: being deleted, or its permissions shut us out
};

struct Waiting {
    Milliseconds since = 0;   // when this wait began
    Milliseconds lookAt = 0;  // when it is looked at next
    WaitCause cause = WaitCause::NotLookedAt;

    [[nodiscard]] bool operator==(const Waiting&) const = default;
};

struct Settling {
    FileLook checked;  // the look that checked it, with what it was checked with
    Milliseconds endsAt = 0;
    bool originConfirmed = false;  // the player said to start it without a recorded address

    [[nodiscard]] bool operator==(const Settling&) const = default;
};

// The browser recorded no address for it: the player is asked whether to start it, and the
// file waits for the answer (which comes when it comes: the question closes itself).
struct Asking {
    FileLook checked;
    DispatchOutcome outcome;  // what its origin check found

    [[nodiscard]] bool operator==(const Asking&) const = default;
};

// Started; the download is still to be deleted, as another program keeps it just now.
struct Deleting {
    DispatchOutcome outcome;  // the launch's
    FileIdentity launched;    // the file that was copied: nothing else is deleted
    Milliseconds startedAt = 0;
    Milliseconds tryAt = 0;

    [[nodiscard]] bool operator==(const Deleting&) const = default;
};

using FileStage = std::variant<Waiting, Settling, Asking, Deleting>;

// When a file in that stage is due for its next step; an asking file never is.
[[nodiscard]] Milliseconds DueAt(const FileStage& stage);

// What was just seen of the file: the look's result (waiting), the launch's (settling), the
// delete's (settling, once started; deleting), or that the launcher closes.
enum class Seen {
    Checked,      // look: read, every check passed
    Refused,      // look or launch: a check failed (the outcome says which)
    Held,         // look or launch: another program holds the download
    Empty,        // look: nothing in it yet
    Denied,       // look or launch: refused to this program
    Unreadable,   // look: cannot be read at all
    Gone,         // look or launch: no such file any more
    Changed,      // launch: another file under the name, or other settings
    AwaitNote,    // launch: no note beside it yet, on a volume that keeps notes
    Ask,          // launch: the browser recorded no address for it
    AnsweredYes,  // asking: the player said to start it
    AnsweredNo,   // asking: the player said no, or did not answer in time
    Deleted,      // started, and the download deleted (or already gone)
    DeleteHeld,   // started; another program keeps the download from being deleted just now
    Touched,      // started; the download was written since its copy: it stays
    Replaced,     // started; another file took the download's name
    Kept,         // started; the download stays (it is the copy, or cannot be deleted)
    Closing,      // the launcher closes: nothing more is looked at or started
};

// What to do after a step: the stage's own action when it is due, or an end.
enum class WayAction {
    Look,    // waiting: look at the file when it is due (at once after a change)
    Launch,  // settling: launch it when the settle ends
    Ask,     // asking: ask the player, and wait for the answer
    Delete,  // deleting: try the delete again when due
    Tell,    // the way ends with `result`: journal it, and tell the player where it says so
    Forget,  // the way ends without a word
};

struct WayMove {
    WayAction action = WayAction::Forget;
    std::optional<FileStage> next;  // for Look, Launch, Ask and Delete
    // For Tell: the result, where the rule decides it; else the one the step found.
    std::optional<DispatchResult> result;
    // The launched download's name was taken by another file, whose report was skipped while
    // the name was on its way: it sets out as a new download.
    bool setOutAnew = false;

    [[nodiscard]] bool operator==(const WayMove&) const = default;
};

// What a step found besides what it saw: the look that checked the file, or the launch that
// started it (for the delete that follows).
struct Found {
    const FileLook* look = nullptr;
    const FileLaunch* launch = nullptr;
};

// The rules. `arrivedAt` is when the file came; `now` the time of the step.
[[nodiscard]] WayMove NextMove(const FileStage& stage, Seen seen, Milliseconds now,
                               Milliseconds arrivedAt, const Found& found = {});

}  // namespace orvane
