#pragma once
// What a lobby file's way does to the file itself: the look that checks it, and, once it has
// settled, the launch that copies it into its emulator folder and starts it there. Neither
// waits: a file another program holds is said to be held, and looked at again later.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lobby/dispatch_outcome.h"
#include "lobby/origin.h"
#include "runtime/file_identity.h"
#include "runtime/process_services.h"
#include "settings/emulator_copies.h"
#include "settings/settings.h"

namespace orvane {

// What the checks of a lobby file were made with: should any of it change before the launch,
// the file is checked again.
struct CheckBasis {
    std::wstring downloadsFolder;
    std::wstring emulatorFolder;  // with its final separator
    bool checkRom = true;

    [[nodiscard]] bool operator==(const CheckBasis&) const = default;
};

[[nodiscard]] CheckBasis BasisOf(const Settings& settings, EmulatorCopy copy);

enum class LookResult {
    Checked,     // read, and every check passed
    Refused,     // a check failed: the outcome says which
    Held,        // another program holds the file: look again
    Incomplete,  // empty, or refused to this program: still being written
    Gone,        // no such file any more
};

// Whether a file that looks unfinished waits, or is judged as it is.
enum class Patience { Wait, JudgeAsItIs };

struct FileLook {
    LookResult result = LookResult::Gone;
    EmulatorCopy copy = EmulatorCopy::P1;
    CheckBasis basis;
    // The emulator folder, the executable and the file's name; the verdict when Refused.
    DispatchOutcome outcome;
    std::optional<FileIdentity> identity;  // the file that was read
};

// Opens the download exclusively (so that nothing writes it while it is read), reads what it
// names and checks it against its emulator copy's folder: the executable, the ROM when the
// settings check it, and paths short enough to start from.
[[nodiscard]] FileLook LookAtLobbyFile(const Settings& settings, std::wstring_view fileName,
                                       EmulatorCopy copy, Patience patience);

// The name a download's copy gets: its own, with each "%" made "_". The command interpreter
// takes "%NAME%" in what it is asked to run for the value of that variable, so that a name
// holding "%PATH%" would run nothing; any other name starts as itself.
[[nodiscard]] std::wstring CopyNameOf(std::wstring_view fileName);

// Starts the copied batch file in its emulator folder; what it started, so that the match
// can be followed until it ends.
using CopyStarter =
    std::function<StartedBatch(std::wstring_view copyPath, std::wstring_view emulatorFolder)>;

// Starts it hidden, with the emulator folder as its working folder (StartBatchFile).
[[nodiscard]] StartedBatch StartCopyHidden(std::wstring_view copyPath,
                                           std::wstring_view emulatorFolder);

enum class LaunchResult {
    Launched,      // started; the download is gone
    DownloadHeld,  // started; another program keeps the download from being deleted just now
    DownloadKept,  // started; the download stays (it is the copy itself, or cannot be deleted)
    Refused,       // refused for its origin or its name, or the copy or its start failed
    Held,          // another program holds the download: nothing was done, wait
    Incomplete,    // the download is refused to this program just now: nothing was done
    Gone,          // the download is no longer there
    Changed,       // another file took the name, or the settings changed: check it again
};

struct FileLaunch {
    LaunchResult result = LaunchResult::Gone;
    DispatchOutcome outcome;
};

// The launch of a file that was checked: still the same file, checked with the settings as
// they are, and (where the browser noted where it came from) from the lobby, it is copied
// into its emulator folder while nothing can change it, the copy is started, and the download
// deleted once it runs.
[[nodiscard]] FileLaunch LaunchLobbyFile(const Settings& settings, const FileLook& checked,
                                         const LobbyOrigins& origins, const CopyStarter& start);

// Deletes a download whose copy runs: Launched, DownloadHeld or DownloadKept.
[[nodiscard]] LaunchResult RemoveDownload(const CheckBasis& basis, std::wstring_view fileName);

}  // namespace orvane
