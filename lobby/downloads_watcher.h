#pragma once
// Watches the downloads folder: every .bat file that appears is handed to dispatch once.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "lobby/dispatch_outcome.h"
#include "runtime/folder_change_reader.h"
#include "runtime/folder_listing.h"
#include "runtime/folder_stamp.h"
#include "settings/settings.h"

namespace orvane {

// A new file that is empty or held open by another program is looked at again by name
// about this often while it waits; after kIncompleteWaitMs it is dispatched as it is.
inline constexpr unsigned kIncompleteRecheckMs = 250;
inline constexpr unsigned long long kIncompleteWaitMs = 10000;

// Receives the settings the tick ran with and the bare name of a new file; says what
// became of it.
using DispatchFunction =
    std::function<DispatchOutcome(const Settings& settings, std::wstring_view fileName)>;

// Lists a folder as ListFolder does; tests hand in listings that stop part-way.
using FolderLister = std::function<ListingEnd(std::wstring_view folder, std::wstring_view pattern,
                                              const EntryVisitor& visit)>;

// Milliseconds from some fixed moment, as GetTickCount64 gives them; tests set the time.
using Clock = std::function<unsigned long long()>;

// True when the long name itself ends in ".bat" (any letter case). The folder listing
// also matches "*.bat" against generated short names, so it can return "host.batch".
[[nodiscard]] bool HasBatExtension(std::wstring_view fileName);

// The folder's names come from the platform as they change (FolderChangeReader): a new file
// is handed on as soon as the program's loop takes the change, without listing the folder.
// The folder is listed, at a tick, only when those names cannot be trusted: at the start of
// the watch, after records were lost or a read failed, when the path named no folder or
// another one since the last listing, and on every tick for a network folder.
class DownloadsWatcher {
  public:
    explicit DownloadsWatcher(FolderLister lister = ListFolder, Clock clock = ::GetTickCount64)
        : lister_(std::move(lister)), clock_(std::move(clock)) {}

    // Records the .bat files now in the folder as seen, dispatching none, and forgets the
    // files that were still incomplete; reads the folder's changes from now on. An empty
    // folder setting changes nothing.
    void Snapshot(std::wstring_view downloadsFolder);

    // The timer's tick over the settings' downloads folder. Cheap while the names can be
    // trusted: it only checks that the path still names the folder being read. Otherwise it
    // reads the folder's changes afresh and lists it: every .bat file that was not in the
    // previous listing is dispatched when complete (one still being written waits). A listing
    // that fails or stops part-way forgets no name, and the next tick lists again; a path
    // that names no folder forgets nothing, so the same folder back again holds nothing new
    // that it held before.
    void Scan(const Settings& settings, const DispatchFunction& dispatch);

    // Signalled when the folder reported changes, to be taken with TakeChanges; nullptr while
    // nothing is read (no folder, a network folder).
    [[nodiscard]] HANDLE ChangeEvent() const { return reader_.Event(); }

    // Takes the changes the folder reported and handles them as a listing would: a .bat name
    // that came is dispatched when new and complete, a name that went is forgotten. When
    // records were lost, the next tick lists the folder.
    void TakeChanges(const Settings& settings, const DispatchFunction& dispatch) {
        Apply(settings, reader_.Take(), dispatch);
    }
    // TakeChanges with the changes handed in.
    void Apply(const Settings& settings, const FolderChanges& changes,
               const DispatchFunction& dispatch);

    // Looks again, by name, at the new files still being written: each one now complete, or
    // waiting for kIncompleteWaitMs, is dispatched. Call it every kIncompleteRecheckMs or so
    // while HasWaiting.
    void CheckWaiting(const Settings& settings, const DispatchFunction& dispatch);
    [[nodiscard]] bool HasWaiting() const { return !incomplete_.empty(); }

    // Whether the name was in the last listing or was handed on since.
    [[nodiscard]] bool HasSeen(const std::wstring& fileName) const {
        return seen_.contains(fileName);
    }
    [[nodiscard]] std::size_t SeenCount() const { return seen_.size(); }

    // Since when a new file has been waiting to be complete; nothing when it is not waiting.
    [[nodiscard]] std::optional<unsigned long long> WaitingSince(const std::wstring& name) const;
    [[nodiscard]] std::size_t IncompleteCount() const { return incomplete_.size(); }

    // How many ticks listed the folder (or found no folder to list), for tests and measures.
    [[nodiscard]] std::uint64_t ListingCount() const { return listings_; }

    // The reader of the folder's changes; tests force a lost record through it.
    [[nodiscard]] FolderChangeReader& ChangeReader() { return reader_; }

  private:
    // Which folder the remembered names belong to. Another folder in its place (deleted and
    // made again) holds nothing that was seen; the same one back again holds what it held.
    void TakeFolder(const std::optional<FolderStamp>& stamp);
    // Whether the reader reads the folder that the path names now (the stamp read from it).
    [[nodiscard]] bool Reads(std::wstring_view folder, const FolderStamp& stamp) const {
        return reader_.Running() && folder == readPath_ && stamp.SameFolderAs(readStamp_);
    }
    // Reads the folder's changes from now on, unless already reading that very folder.
    void ReadChangesOf(std::wstring_view folder, const FolderStamp& stamp);
    // Reads afresh without missing a change, so that a folder deleted meanwhile is let go of.
    void Renew(const Settings& settings, const FolderStamp& stamp,
               const DispatchFunction& dispatch);
    void List(const Settings& settings, const DispatchFunction& dispatch);
    // A .bat name not seen before, as a listing or a change found it: dispatched when
    // complete, else left waiting in `waiting` (since when it waits).
    void Consider(const Settings& settings, const std::wstring& name, std::uint64_t tick,
                  std::unordered_map<std::wstring, unsigned long long>& waiting,
                  const DispatchFunction& dispatch);
    void HandOn(const Settings& settings, const std::wstring& name, std::uint64_t tick,
                const DispatchFunction& dispatch);

    // The bare names of the .bat files the last listing found or a change brought since,
    // each with the number of the listing that saw it last; membership is exact,
    // case-sensitive equality.
    std::unordered_map<std::wstring, std::uint64_t> seen_;
    // New files not yet complete, with the time they were first found so; not in seen_.
    std::unordered_map<std::wstring, unsigned long long> incomplete_;
    std::optional<FolderStamp> folder_;  // the folder of the last complete listing
    std::uint64_t tick_ = 0;
    std::uint64_t listings_ = 0;

    FolderChangeReader reader_;
    std::wstring readPath_;  // the path the reader was started on
    FolderStamp readStamp_;  // the folder it reads, as it was just after the start
    bool namesTrusted_ = false;
    // The folder's stamp at the last tick, while names have changed since the reader started.
    std::optional<FolderStamp> changedStamp_;

    FolderLister lister_;
    Clock clock_;
};

}  // namespace orvane
