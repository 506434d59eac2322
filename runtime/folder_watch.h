#pragma once
// Watches one folder path: which folder it names, and which names come and go there. The
// folder's changes are read as the platform reports them; the folder is listed only when
// those reports cannot be trusted to be all that happened.
//
//   FolderWatch watch(folder, L"*.bat", kTickMs);
//   watch.Tick(observer);                  // now, and every kTickMs
//   ... when watch.ChangeEvent() is signalled: watch.TakeChanges(observer) ...
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/background_listing.h"
#include "runtime/clock.h"
#include "runtime/folder_change_reader.h"
#include "runtime/folder_listing.h"
#include "runtime/folder_stamp.h"

namespace orvane {

// Hears what the watch learns.
class FolderObserver {
  public:
    virtual ~FolderObserver() = default;
    // The path names no folder now.
    virtual void NoFolderAtPath() = 0;
    // The folder's names are reported from now on, before its listing (on a thread of its
    // own) has ended: a name reported is new, whatever the listing finds.
    virtual void ReportsBeforeListing(const FolderIdentity& folder) = 0;
    // A listing of the folder: each entry it returns, then how it ended. A listing goes by the
    // path: when the path named another folder by its end (one renamed away, another put in
    // its place), what it found may be that other folder's, and sameFolder is false.
    virtual void ListingBegins(const FolderIdentity& folder) = 0;
    virtual void Listed(const FolderEntry& entry) = 0;
    virtual void ListingEnds(ListingEnd end, bool sameFolder) = 0;
    // Names that came or went in the folder, which the path still names.
    virtual void NamesChanged(const FolderIdentity& folder,
                              const std::vector<NameChange>& changes) = 0;
};

// The watch's ways to the platform; tests replace them.
struct FolderWatchSeams {
    FolderLister lister = ListFolder;
    Clock clock = SystemTime;
    StampReader stamps = ReadFolderStamp;
    DriveTypeQuery driveType = ::GetDriveTypeW;
    std::unique_ptr<ChangeSource> changes = std::make_unique<FolderChangeReader>();
    ListingRunner runListing = RunOnThread;
};

class FolderWatch {
  public:
    // A watch of the entries of the folder that match the pattern (of which a listing in the
    // background keeps those `keep` accepts). tickMs is how often Tick runs: a listing that
    // cannot wait for the tick runs at once, but at most once in that time. Nothing is read
    // until Begin, or the first Tick, which lists.
    FolderWatch(std::wstring folder, std::wstring pattern, Milliseconds tickMs,
                EntryFilter keep = nullptr, FolderWatchSeams seams = {});
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Signalled when the folder reported changes, to be taken with TakeChanges; nullptr while
    // nothing is read (no folder, a network folder).
    [[nodiscard]] HANDLE ChangeEvent() const { return source_->Event(); }

    // Reads the folder's reports from now on (where they can be read): the names reported
    // come at once, from before any listing.
    void ReadReports(FolderObserver& observer);
    // Lists the folder on a thread of its own: what it found comes once ListingDone is
    // signalled, with TakeListing, while reported names keep coming at once.
    void ListInBackground(FolderObserver& observer);

    // Signalled when a listing in the background has ended; nullptr while none runs.
    [[nodiscard]] HANDLE ListingDone() const;
    // Hands on what the listing in the background found, once it ended: the names reported
    // until then first.
    void TakeListing(FolderObserver& observer);

    // The timer's tick. Cheap while the names are trusted: it looks at which folder the path
    // names and when its names last changed; it lists when they cannot be trusted.
    void Tick(FolderObserver& observer);

    // Takes the changes the folder reported. When some were lost, it lists at once (unless it
    // did so within the last tick's time, when the tick lists).
    void TakeChanges(FolderObserver& observer);

  private:
    // The path named no folder at the last look, or the names reported may not be all that
    // changed: the tick lists.
    struct MustList {};
    // The reports are all that changed while the source reads the folder the path names: the
    // tick lists only a folder whose names changed without a report.
    struct NamesTrusted {
        FolderStamp lastTick;            // the folder as the last tick or listing found it
        bool reportedSinceTick = false;  // names were reported since then
    };
    // Listed on a thread of its own, while the reports are taken as they come.
    struct ListingInBackground {
        FolderStamp stamp;      // the folder as the listing began
        bool reported = false;  // names were reported meanwhile
        bool lost = false;      // reports were lost meanwhile: the listing is a snapshot
        std::unique_ptr<BackgroundListing> listing;
    };

    // One place for each transition.
    void Lose(FolderObserver& observer);
    void List(const FolderStamp& stamp, FolderObserver& observer);
    void ListAtOnce(FolderObserver& observer);
    void Apply(const FolderChanges& changes, FolderObserver& observer);
    // While the names are trusted: what a tick finds.
    void Follow(const NamesTrusted& trusted, const FolderStamp& stamp, FolderObserver& observer);
    // Reads the folder's changes from now on, unless it reads that very folder already; true
    // when it started reading now.
    bool ReadChangesOf(const FolderStamp& stamp);
    void StopReading();
    // Reads afresh without missing a change, so that a folder deleted meanwhile is let go of.
    void Renew(const FolderStamp& stamp, FolderObserver& observer);
    // Takes what the source has already read, so that a tick sees every report before it.
    void TakePending(FolderObserver& observer);
    [[nodiscard]] bool Reads(const FolderStamp& stamp) const {
        return reading_ && source_->Running() && stamp.SameFolderAs(*reading_);
    }
    [[nodiscard]] NamesTrusted* Trusted() { return std::get_if<NamesTrusted>(&state_); }
    [[nodiscard]] ListingInBackground* InBackground() {
        return std::get_if<ListingInBackground>(&state_);
    }

    std::wstring folder_;
    std::wstring pattern_;
    Milliseconds tickMs_;
    EntryFilter keep_;
    FolderLister lister_;
    Clock clock_;
    StampReader stamps_;
    bool onNetwork_;
    std::unique_ptr<ChangeSource> source_;
    ListingRunner runListing_;

    std::variant<MustList, NamesTrusted, ListingInBackground> state_;
    // The folder the source reads, as it was just after the source started; nothing while
    // it reads none.
    std::optional<FolderStamp> reading_;
    std::optional<Milliseconds> lastListingAtOnce_;
    bool reportedBeforeListing_ = false;  // names came between ReadReports and the listing
};

}  // namespace orvane
