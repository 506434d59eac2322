#pragma once
// The lobby files on their way from arrival to launch. Each file is a value that carries its
// stage and the time it entered it; each step is short and none waits, so the window and
// the other files go on whatever stage a file is in.
//
//   waiting ──look──▶ checked ──▶ settling ──500 ms──▶ launched (copied, started, download
//    ▲   held, empty      │ a check failed    │ held                deleted, or kept)
//    │                    ▼                   │ from another site, a copy refused:
//    │                  told ◀────────────────┤ told
//    │                                        │ another file under the name, or the
//    └────────────────────────────────────────┘ settings changed: looked at afresh
//
// In any stage a file that is no longer there is forgotten without a word.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lobby/batch_dispatch.h"
#include "lobby/dispatch_outcome.h"
#include "runtime/clock.h"
#include "runtime/file_identity.h"
#include "settings/emulator_copies.h"
#include "settings/settings.h"

namespace orvane {

// A waiting file is looked at again, and a download held at its delete is tried again,
// this often; each for at most kLongestWaitMs.
inline constexpr Milliseconds kLookAgainMs = 250;
inline constexpr Milliseconds kLongestWaitMs = 10000;
// A checked file is left alone this long before it is copied: a browser or a virus scanner
// that still has business with a fresh download is done by then.
inline constexpr Milliseconds kSettleMs = 500;

enum class FileStage {
    Waiting,    // empty or held by another program, or not looked at yet
    Checked,    // read, and every check passed
    Settling,   // left alone for kSettleMs before the launch
    Launched,   // copied and started; the download is deleted, or its delete tried again
    Told,       // ended with a verdict the player is told; the download stays
    Forgotten,  // no longer there: ended without a word
};

struct LobbyFile {
    std::wstring name;
    EmulatorCopy copy = EmulatorCopy::P1;
    FileStage stage = FileStage::Waiting;
    Milliseconds since = 0;  // when it entered its stage, or was last looked at in it
    std::optional<Milliseconds> waitingSince;  // when it was first found waiting
    FileLook checked;  // from Checked on: the file and what its checks were made with
    Milliseconds launchedAt = 0;
    bool ended = false;
};

// How a file's way ended.
struct FileEnd {
    FileStage stage = FileStage::Forgotten;  // Launched, Told or Forgotten
    DispatchOutcome outcome;                 // the launch or the verdict; the name in any case
    std::optional<FileIdentity> stays;       // the download when it stays in the folder
};

using FileEndHandler = std::function<void(const FileEnd& end)>;

class LobbyFiles {
  public:
    // Files come from the lobby's origins; each copy is started through `start`.
    LobbyFiles(LobbyOrigins origins, Clock clock, CopyStarter start)
        : origins_(std::move(origins)), clock_(std::move(clock)), start_(std::move(start)) {}

    [[nodiscard]] bool Has(const std::wstring& name) const;

    // A new lobby file, looked at at once. A name already on its way is left to that file,
    // which looks at whatever file bears the name when its time comes.
    void Arrive(const std::wstring& name, EmulatorCopy copy, const Settings& settings,
                const FileEndHandler& ends);

    // Every file whose time has come takes its next step, in the order they came. A handler
    // that waits (a box) holds the steps after it until it returns.
    void Step(const Settings& settings, const FileEndHandler& ends);

    // When a file's time comes next; nothing while no file is on its way.
    [[nodiscard]] std::optional<Milliseconds> NextDue() const;

  private:
    void Advance(LobbyFile& file, const Settings& settings, const FileEndHandler& ends);
    void Look(LobbyFile& file, Patience patience, const Settings& settings,
              const FileEndHandler& ends);
    void Wait(LobbyFile& file, bool held, const Settings& settings, const FileEndHandler& ends);
    void EndSettle(LobbyFile& file, const Settings& settings, const FileEndHandler& ends);
    void RetryDelete(LobbyFile& file, const FileEndHandler& ends);
    static void End(LobbyFile& file, FileStage stage, const DispatchOutcome& outcome,
                    std::optional<FileIdentity> stays, const FileEndHandler& ends);
    [[nodiscard]] static Milliseconds DueAt(const LobbyFile& file);

    LobbyOrigins origins_;
    Clock clock_;
    CopyStarter start_;
    std::vector<LobbyFile> files_;  // in the order they came
};

}  // namespace orvane
