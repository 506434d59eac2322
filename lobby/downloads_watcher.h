#pragma once
// Watches the downloads folder: every .bat file that appears is handed to dispatch once.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lobby/dispatch_outcome.h"
#include "lobby/folder_memory.h"
#include "runtime/clock.h"
#include "runtime/folder_watch.h"
#include "settings/settings.h"

namespace orvane {

// How often the watcher's tick runs.
inline constexpr unsigned kScanIntervalMs = 2000;

// A new file that is empty or held open by another program is looked at again by name
// about this often while it waits; after kIncompleteWaitMs it is dispatched as it is.
inline constexpr unsigned kIncompleteRecheckMs = 250;
inline constexpr Milliseconds kIncompleteWaitMs = 10000;

// Receives the settings the tick ran with and the bare name of a new file; says what
// became of it.
using DispatchFunction =
    std::function<DispatchOutcome(const Settings& settings, std::wstring_view fileName)>;

// True when the long name itself ends in ".bat" (any letter case). The folder listing
// also matches "*.bat" against generated short names, so it can return "host.batch".
[[nodiscard]] bool HasBatExtension(std::wstring_view fileName);

// The downloads folder's watch (which lists only when the folder's reports cannot be
// trusted), the memory of the names known in each folder seen at its path, and the new files
// still being written. Made for one folder: another downloads folder gets a watcher of its own.
class DownloadsWatcher {
  public:
    // Watches the folder from what it holds now: the .bat files lying there are never handed
    // on. Lists the folder before it returns.
    explicit DownloadsWatcher(std::wstring folder, FolderWatchSeams seams = {});
    DownloadsWatcher(const DownloadsWatcher&) = delete;
    DownloadsWatcher& operator=(const DownloadsWatcher&) = delete;

    // Signalled when the folder reported changes, to be taken with TakeChanges; nullptr while
    // nothing is read (no folder, a network folder).
    [[nodiscard]] HANDLE ChangeEvent() const { return watch_.ChangeEvent(); }

    // The timer's tick: every .bat file that a listing finds new, or that came without a
    // word, is dispatched when complete (one still being written waits).
    void Tick(const Settings& settings, const DispatchFunction& dispatch);

    // Takes the changes the folder reported: a .bat name that came is dispatched when new and
    // complete, a name that went is forgotten.
    void TakeChanges(const Settings& settings, const DispatchFunction& dispatch);

    // Looks again, by name, at the new files still being written: each one now complete, or
    // waiting for kIncompleteWaitMs, is dispatched. Call it every kIncompleteRecheckMs or so
    // while HasWaiting.
    void CheckWaiting(const Settings& settings, const DispatchFunction& dispatch);
    [[nodiscard]] bool HasWaiting() const { return !incomplete_.empty(); }

  private:
    class Pass;

    // A .bat name not known before: dispatched when complete, else left waiting.
    void Consider(const Settings& settings, const std::wstring& name,
                  const DispatchFunction& dispatch);
    void HandOn(const Settings& settings, const std::wstring& name,
                const DispatchFunction& dispatch);

    std::wstring folder_;
    Clock clock_;
    FolderMemory memory_;
    // New files not yet complete, with the time they were first found so.
    std::unordered_map<std::wstring, Milliseconds> incomplete_;
    FolderWatch watch_;
};

}  // namespace orvane
