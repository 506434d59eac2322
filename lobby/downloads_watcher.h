#pragma once
// Watches the downloads folder: every .bat file that appears is handed to dispatch once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lobby/dispatch_outcome.h"
#include "runtime/folder_change_watch.h"
#include "runtime/folder_listing.h"
#include "settings/settings.h"

namespace orvane {

// A new file that is empty or held open by another program is looked at again at the
// next tick; after this many ticks in a row it is dispatched as it is.
inline constexpr int kIncompleteTickLimit = 5;

// Receives the settings the tick ran with and the bare name of a new file; says what
// became of it.
using DispatchFunction =
    std::function<DispatchOutcome(const Settings& settings, std::wstring_view fileName)>;

// Lists a folder as ListFolder does; tests hand in listings that stop part-way.
using FolderLister = std::function<ListingEnd(std::wstring_view folder, std::wstring_view pattern,
                                              const EntryVisitor& visit)>;

// True when the long name itself ends in ".bat" (any letter case). The folder listing
// also matches "*.bat" against generated short names, so it can return "host.batch".
[[nodiscard]] bool HasBatExtension(std::wstring_view fileName);

class DownloadsWatcher {
  public:
    DownloadsWatcher() = default;
    explicit DownloadsWatcher(FolderLister lister) : lister_(std::move(lister)) {}

    // Records the .bat files now in the folder as seen, dispatching none, and forgets the
    // files that were still incomplete. An empty folder setting changes nothing.
    void Snapshot(std::wstring_view downloadsFolder);

    // One tick over the settings' downloads folder: dispatches every .bat file that was not
    // in the previous listing and is complete (or has waited kIncompleteTickLimit ticks).
    // The folder is listed only when it may have changed since the previous listing or a
    // new file is still waiting to be complete; a tick that lists nothing changes nothing.
    // A listing that fails or stops part-way forgets no name, and the next tick lists
    // again. A name whose launch took its download away is forgotten at once, so that the
    // same name arriving again is new, however soon.
    void Scan(const Settings& settings, const DispatchFunction& dispatch);

    // Whether the name was in the last listing or was handed on since.
    [[nodiscard]] bool HasSeen(const std::wstring& fileName) const {
        return seen_.contains(fileName);
    }
    [[nodiscard]] std::size_t SeenCount() const { return seen_.size(); }

    // The ticks in a row a new file has stayed incomplete; 0 when it is not waiting.
    [[nodiscard]] int IncompleteTicks(const std::wstring& fileName) const;
    [[nodiscard]] std::size_t IncompleteCount() const { return incomplete_.size(); }

    // How many ticks listed the folder, for tests and measurements.
    [[nodiscard]] std::uint64_t ListingCount() const { return listings_; }

  private:
    // Which folder the remembered names belong to. Another folder in its place (deleted and
    // made again) holds nothing that was seen; the same one back again holds what it held.
    void TakeFolder(const std::optional<FolderStamp>& stamp);

    // The bare names of the .bat files the last listing found, each with the number of the
    // tick that listed it last; membership is exact, case-sensitive equality.
    std::unordered_map<std::wstring, std::uint64_t> seen_;
    // New files not yet complete, with the ticks in a row they have stayed so; not in seen_.
    std::unordered_map<std::wstring, int> incomplete_;
    std::optional<FolderStamp> folder_;  // the folder of the last complete listing
    std::uint64_t tick_ = 0;
    std::uint64_t listings_ = 0;
    FolderChangeWatch watch_;
    FolderLister lister_ = ListFolder;
};

}  // namespace orvane
