#pragma once
// The lobby files on their way from arrival to launch, each in the downloads folder it came
// from. Each step is short and none waits, so the window and the other files go on whatever
// stage a file is in; the rules of the way are in lobby_file_way.h.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lobby/batch_dispatch.h"
#include "lobby/dispatch_outcome.h"
#include "lobby/lobby_file_way.h"
#include "runtime/clock.h"
#include "runtime/file_identity.h"
#include "settings/emulator_copies.h"
#include "settings/settings.h"

namespace orvane {

struct LobbyFile {
    std::wstring folder;  // the downloads folder it came from
    std::wstring name;
    EmulatorCopy copy = EmulatorCopy::P1;
    Milliseconds arrivedAt = 0;
    FileStage stage;
};

// How a file's way ended.
enum class WayEnd {
    Launched,   // started (the download deleted, or kept)
    Told,       // not started, for a reason the player is told; the download stays
    Forgotten,  // gone: not a word
};

struct FileEnd {
    WayEnd way = WayEnd::Forgotten;
    std::wstring folder;
    DispatchOutcome outcome;            // the launch or the verdict; the name in any case
    std::optional<FileIdentity> stays;  // the download when it stays in the folder
    Milliseconds arrivedAt = 0;
};

using FileEndHandler = std::function<void(const FileEnd& end)>;

// Asks the player whether to start a file whose address the browser did not record; the
// answer comes back later through LobbyFiles::Answer.
using OriginAsker = std::function<void(const LobbyFile& file, const DispatchOutcome& outcome)>;

// The lobby files' ways to the platform; tests replace them.
struct LobbyFileSeams {
    Clock clock = SystemTime;
    CopyStarter start = StartCopyHidden;
    FileLooker look = LookAtLobbyFile;
    // Nothing: no one can be asked, and such a file is not started.
    OriginAsker ask = nullptr;
};

class LobbyFiles {
  public:
    // Files are started only as the origin terms allow.
    explicit LobbyFiles(OriginTerms origin, LobbyFileSeams seams = {})
        : origin_(std::move(origin)), seams_(std::move(seams)) {}

    // Whether a file of that name in that folder is on its way.
    [[nodiscard]] bool Has(std::wstring_view folder, std::wstring_view name) const;

    // A new lobby file, looked at at once. A name already on its way is left to that file,
    // which looks at whatever file bears the name when its time comes.
    void Arrive(const std::wstring& folder, const std::wstring& name, EmulatorCopy copy,
                const Settings& settings, const FileEndHandler& ends);

    // Every file whose time has come takes its next step, in the order they came.
    void Step(const Settings& settings, const FileEndHandler& ends);

    // The player's answer to the question about the file of that name in that folder: yes,
    // or no (also when no answer came in time). An answer for no file that asks is dropped.
    void Answer(std::wstring_view folder, std::wstring_view name, bool yes,
                const Settings& settings, const FileEndHandler& ends);

    // The launcher closes: nothing more starts. A download still to be deleted is tried once
    // more; every way ends, and is heard of.
    void Close(const FileEndHandler& ends);

    // When a file's time comes next; nothing while no file is on its way.
    [[nodiscard]] std::optional<Milliseconds> NextDue() const;

  private:
    enum class Progress {
        GoesOn,
        Ended,
        NameRetaken,  // ended, and a new download took its name meanwhile
    };

    // The file's due step, and the steps that follow at once.
    Progress Advance(LobbyFile& file, const Settings& settings, const FileEndHandler& ends);
    // Takes the move: the file's next stage, or its end.
    Progress Take(LobbyFile& file, const WayMove& move, const DispatchOutcome& outcome,
                  std::optional<FileIdentity> lookedAt, const FileEndHandler& ends);
    // Removes the files whose way ended; those whose name a new download took set out anew.
    void Settle(const std::vector<Progress>& progress, const Settings& settings,
                const FileEndHandler& ends);
    // Ends the way as the move says.
    static void End(const LobbyFile& file, const WayMove& move, DispatchOutcome outcome,
                    std::optional<FileIdentity> lookedAt, const FileEndHandler& ends);

    OriginTerms origin_;
    LobbyFileSeams seams_;
    std::vector<LobbyFile> files_;  // in the order they came
};

}  // namespace orvane
