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
// the file is checked again. The downloads folder is the one the file came from, whatever
// the settings name by the time it is launched.
struct CheckBasis {
    std::wstring downloadsFolder;
    std::wstring emulatorFolder;  // with its final separator
    bool checkRom = true;

    [[nodiscard]] bool operator==(const CheckBasis&) const = default;
};

[[nodiscard]] CheckBasis BasisOf(std::wstring_view downloadsFolder, const Settings& settings,
                                 EmulatorCopy copy);

enum class LookResult {
    Checked,     // read, and every check passed
    Refused,     // read, and a check failed: the outcome says which
    Held,        // another program holds the file: look again
    Empty,       // nothing in it yet: a browser may still be writing it elsewhere
    Denied,      // refused to this program, though not read-only: being deleted, or not ours
    Unreadable,  // cannot be read at all: read-only and refused, or any other failure
    Gone,        // no such file any more
};

struct FileLook {
    LookResult result = LookResult::Gone;
    EmulatorCopy copy = EmulatorCopy::P1;
    CheckBasis basis;
    // The emulator folder, the executable and the file's name; the verdict when Refused.
    DispatchOutcome outcome;
    // The file that was read; nothing when its identity could not be read, and then the
    // launch checks the file again through the handle it keeps for the copy.
    std::optional<FileIdentity> identity;

    [[nodiscard]] bool operator==(const FileLook&) const = default;
};

// Opens the download exclusively (so that nothing writes it while it is read), reads what it
// names and checks it against its emulator copy's folder: the executable, the ROM when the
// basis checks it, and paths short enough to start from.
[[nodiscard]] FileLook LookAtLobbyFile(const CheckBasis& basis, std::wstring_view fileName,
                                       EmulatorCopy copy);

// Looks at a lobby file as LookAtLobbyFile does; tests replace it.
using FileLooker =
    std::function<FileLook(const CheckBasis& basis, std::wstring_view fileName, EmulatorCopy copy)>;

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

// What the origin check goes by: where lobby files may come from, the system the launcher
// runs on, and whether a download's volume keeps the browser's note beside it.
struct OriginTerms {
    LobbyOrigins origins;
    WindowsGeneration windows = WindowsGeneration::Windows10OrLater;
    std::function<bool(std::wstring_view downloadPath)> keepsNotes = VolumeKeepsNotes;
};

// What one launch may do besides the usual: wait for a note that may still come, or run a
// file without a recorded address because the player said so.
struct LaunchTerms {
    bool noteMayStillCome = false;
    bool originConfirmed = false;
};

enum class LaunchResult {
    Started,    // the copy runs; what became of the download is in `deleted`
    Refused,    // refused for its origin or its name, or the copy or its start failed
    AwaitNote,  // no note beside it yet, on a volume that keeps them: nothing was done
    Ask,        // the browser recorded no address for it: nothing was done, the player decides
    Held,       // another program holds the download: nothing was done, wait
    Denied,     // the download is refused to this program just now: nothing was done
    Gone,       // the download is no longer there
    Changed,    // another file took the name, or the settings changed: check it again
};

struct FileLaunch {
    LaunchResult result = LaunchResult::Gone;
    // Launched or LaunchedDownloadKept once started, else the verdict when Refused.
    DispatchOutcome outcome;
    // The file that was copied, as the handle kept for its copy tells it: what the delete of
    // the download looks for.
    std::optional<FileIdentity> launched;
    // Once started: the download's delete, or nothing when it stays where it is (the copy
    // itself, or a file whose identity cannot be read, which cannot be told from another).
    std::optional<IdentifiedDelete> deleted;

    [[nodiscard]] bool operator==(const FileLaunch&) const = default;
};

// The launch of a file that was checked, in its steps: checked again (still the same file,
// with the settings as they are), its origin (where the browser noted one), its copy into
// the emulator folder while nothing can change it, the copy's start, and the download's
// delete once it runs.
[[nodiscard]] FileLaunch LaunchLobbyFile(const Settings& settings, const FileLook& checked,
                                         const OriginTerms& origin, const CopyStarter& start,
                                         const LaunchTerms& terms = {});

// Deletes a launched download, if the name still leads to the file that was copied.
[[nodiscard]] IdentifiedDelete DeleteLaunchedDownload(std::wstring_view downloadsFolder,
                                                      std::wstring_view fileName,
                                                      const FileIdentity& launched);

}  // namespace orvane
