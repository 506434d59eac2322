#pragma once
// Watches the downloads folder: every lobby file that appears there is taken on its way to
// launch once.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lobby/batch_dispatch.h"
#include "lobby/dispatch_outcome.h"
#include "lobby/folder_memory.h"
#include "lobby/lobby_files.h"
#include "lobby/origin.h"
#include "runtime/clock.h"
#include "runtime/folder_watch.h"
#include "settings/settings.h"

namespace orvane {

// How often the watcher's tick runs.
inline constexpr unsigned kScanIntervalMs = 2000;

// Hears how each lobby file's way ended that the player sees or that ran: launched, or
// told why not; and when the file arrived.
using OutcomeHandler = std::function<void(const DispatchOutcome& outcome, Milliseconds arrivedAt)>;

// True when the long name itself ends in ".bat" (any letter case). The folder listing
// also matches "*.bat" against generated short names, so it can return "host.batch".
[[nodiscard]] bool HasBatExtension(std::wstring_view fileName);

// The downloads folder's watch (which lists only when the folder's reports cannot be
// trusted) and the memory of the names known in each folder seen at its path; the lobby files
// it finds set out on their way among `files`. Made for one folder: another downloads folder
// gets a watcher of its own, while the files on their way from this one finish there.
class DownloadsWatcher {
  public:
    // Watches the folder from what it holds now: the lobby files lying there are never taken.
    // Reads the folder's reports from now on: a lobby file reported is new from this moment,
    // even before the folder is listed.
    DownloadsWatcher(std::wstring folder, LobbyFiles& files, FolderWatchSeams seams = {});

    // Lists the folder on a thread of its own, to know what lay there at the start; call
    // TakeListing once ListingDone is signalled.
    void ListInBackground(const Settings& settings);
    [[nodiscard]] HANDLE ListingDone() const { return watch_.ListingDone(); }
    void TakeListing(const Settings& settings, const OutcomeHandler& outcomes);
    DownloadsWatcher(const DownloadsWatcher&) = delete;
    DownloadsWatcher& operator=(const DownloadsWatcher&) = delete;

    // Signalled when the folder reported changes, to be taken with TakeChanges; nullptr while
    // nothing is read (no folder, a network folder).
    [[nodiscard]] HANDLE ChangeEvent() const { return watch_.ChangeEvent(); }

    // The timer's tick: a lobby file that a listing finds new, or that came without a word,
    // sets out on its way.
    void Tick(const Settings& settings, const OutcomeHandler& outcomes);

    // Takes the changes the folder reported: a lobby file that came sets out on its way, a
    // name that went is forgotten.
    void TakeChanges(const Settings& settings, const OutcomeHandler& outcomes);

    // Every lobby file whose time has come takes its next step, this folder's and any other's;
    // call it at NextDue.
    void Step(const Settings& settings, const OutcomeHandler& outcomes);
    [[nodiscard]] std::optional<Milliseconds> NextDue() const { return files_.NextDue(); }

    // The player's answer about a lobby file that waits for it (this folder's or another's).
    void Answer(std::wstring_view folder, std::wstring_view name, bool yes,
                const Settings& settings, const OutcomeHandler& outcomes);

    // The launcher closes: every lobby file's way ends, and is heard of.
    void Close(const OutcomeHandler& outcomes);

  private:
    class Pass;

    // A lobby file's way ended: what stays is remembered with its file, what went is not.
    void Ended(const FileEnd& end, const OutcomeHandler& outcomes);

    // A lobby file a listing found.
    struct ListedFile {
        std::wstring name;
        EmulatorCopy copy;
        FileIdentity identity;
        bool fresh = false;  // not known before
    };

    std::wstring folder_;
    FolderMemory memory_;
    LobbyFiles& files_;
    // The listing under way: its folder, and the lobby files it found so far.
    std::optional<FolderIdentity> listing_;
    std::vector<ListedFile> listed_;
    FolderWatch watch_;
};

}  // namespace orvane
