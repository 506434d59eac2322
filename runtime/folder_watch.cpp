#include "runtime/folder_watch.h"

#include <utility>

namespace orvane {

namespace {

// Batches of reports taken before a tick looks at the folder; more wait for the next event.
constexpr int kMostPendingBatches = 64;

}  // namespace

FolderWatch::FolderWatch(std::wstring folder, std::wstring pattern, Milliseconds tickMs,
                         EntryFilter keep, FolderWatchSeams seams)
    : folder_(std::move(folder)),
      pattern_(std::move(pattern)),
      tickMs_(tickMs),
      keep_(std::move(keep)),
      lister_(std::move(seams.lister)),
      clock_(std::move(seams.clock)),
      stamps_(std::move(seams.stamps)),
      onNetwork_(IsOnNetworkDrive(folder_, seams.driveType)),
      source_(std::move(seams.changes)),
      runListing_(std::move(seams.runListing)) {}

void FolderWatch::ReadReports(FolderObserver& observer) {
    const std::optional<FolderStamp> stamp = stamps_(folder_);
    if (!stamp || onNetwork_)
        return;
    if (ReadChangesOf(*stamp))
        observer.ReportsBeforeListing(stamp->identity);
}

void FolderWatch::ListInBackground(FolderObserver& observer) {
    const std::optional<FolderStamp> stamp = stamps_(folder_);
    if (!stamp) {
        Lose(observer);
        return;
    }
    if (onNetwork_) {
        StopReading();
    } else if (!Reads(*stamp)) {
        // Another folder than the one whose reports began: reported names were not its own.
        (void)ReadChangesOf(*stamp);
        reportedBeforeListing_ = false;
    }
    observer.ListingBegins(stamp->identity);
    state_ = ListingInBackground{
        *stamp, reportedBeforeListing_, false,
        std::make_unique<BackgroundListing>(folder_, pattern_, lister_, keep_, runListing_)};
}

HANDLE FolderWatch::ListingDone() const {
    const auto* background = std::get_if<ListingInBackground>(&state_);
    return background ? background->listing->Done() : nullptr;
}

void FolderWatch::TakeListing(FolderObserver& observer) {
    if (!InBackground() || !InBackground()->listing->Finished())
        return;
    // A name reported while the listing ran is new even where the listing found it: every
    // report read so far is taken before the listing's names.
    TakePending(observer);
    const ListingInBackground& background = *InBackground();
    for (const KeptEntry& entry : background.listing->Entries())
        observer.Listed(entry.View());
    const std::optional<FolderStamp> after = stamps_(folder_);
    const bool sameFolder = after && after->SameFolderAs(background.stamp);
    const ListingEnd end = background.listing->End();
    observer.ListingEnds(end, sameFolder);
    if (end == ListingEnd::Complete && sameFolder && Reads(background.stamp) && !background.lost) {
        // The next tick compares with the folder as the reports began.
        state_ = NamesTrusted{*reading_, background.reported};
    } else {
        state_ = MustList{};
    }
}

void FolderWatch::Tick(FolderObserver& observer) {
    if (InBackground()) {
        // The listing's end moves the watch on; meanwhile only the reports count.
        TakePending(observer);
        return;
    }
    if (Trusted())
        TakePending(observer);
    const std::optional<FolderStamp> stamp = stamps_(folder_);
    if (!stamp) {
        Lose(observer);
        return;
    }
    if (const NamesTrusted* trusted = Trusted(); trusted && Reads(*stamp)) {
        Follow(*trusted, *stamp, observer);
    } else {
        // At the start, after reports were lost, when the path named no folder or another one,
        // and on a network drive at every tick.
        List(*stamp, observer);
    }
}

void FolderWatch::TakeChanges(FolderObserver& observer) {
    if (source_->Running())
        Apply(source_->Take(), observer);
}

void FolderWatch::Lose(FolderObserver& observer) {
    // Let go, so that a folder the player deleted really goes.
    StopReading();
    state_ = MustList{};
    observer.NoFolderAtPath();
}

void FolderWatch::List(const FolderStamp& stamp, FolderObserver& observer) {
    // Read from before the listing starts, so that nothing that changes while it runs goes
    // unreported. Reports from a network folder depend on the server: it is listed each time.
    bool startedNow = false;
    if (onNetwork_) {
        StopReading();
    } else {
        startedNow = ReadChangesOf(stamp);
    }
    // A change between the look at the folder and the start of its reports is in the listing:
    // the next tick compares with the folder as the reports began.
    const FolderStamp listed = startedNow ? *reading_ : stamp;
    observer.ListingBegins(stamp.identity);
    const ListingEnd end = lister_(
        folder_, pattern_, [&observer](const FolderEntry& entry) { observer.Listed(entry); });
    const std::optional<FolderStamp> after = stamps_(folder_);
    const bool sameFolder = after && after->SameFolderAs(stamp);
    observer.ListingEnds(end, sameFolder);
    if (end == ListingEnd::Complete && sameFolder && Reads(stamp)) {
        state_ = NamesTrusted{listed, false};
    } else {
        state_ = MustList{};
    }
}

void FolderWatch::ListAtOnce(FolderObserver& observer) {
    // A flood of lost reports costs one listing per tick, not one per report.
    const Milliseconds now = clock_();
    if (lastListingAtOnce_ && now - *lastListingAtOnce_ < tickMs_)
        return;
    lastListingAtOnce_ = now;
    if (const std::optional<FolderStamp> stamp = stamps_(folder_)) {
        List(*stamp, observer);
    } else {
        Lose(observer);
    }
}

void FolderWatch::Apply(const FolderChanges& changes, FolderObserver& observer) {
    ListingInBackground* background = InBackground();
    if (changes.listWholeFolder) {
        // Lost while the folder is listed in the background: that listing becomes a plain
        // snapshot, and the tick after it lists again.
        if (background) {
            background->lost = true;
            return;
        }
        state_ = MustList{};
        ListAtOnce(observer);
        return;
    }
    if (changes.names.empty())
        return;
    if (NamesTrusted* trusted = Trusted())
        trusted->reportedSinceTick = true;
    if (background)
        background->reported = true;
    reportedBeforeListing_ = true;
    // The names are those of the folder the source reads: good only while the path names it.
    const std::optional<FolderStamp> stamp = stamps_(folder_);
    if (!stamp || !Reads(*stamp)) {
        if (background) {
            background->lost = true;
        } else {
            state_ = MustList{};
        }
        return;
    }
    observer.NamesChanged(stamp->identity, changes.names);
}

void FolderWatch::Follow(const NamesTrusted& trusted, const FolderStamp& stamp,
                         FolderObserver& observer) {
    const bool changedSinceTick = trusted.lastTick.lastWritten != stamp.lastWritten;
    if (changedSinceTick && !trusted.reportedSinceTick) {
        // Names came or went without a report: some virtual, cloud or filter drives deliver
        // none, and the folder would never be looked at again.
        List(stamp, observer);
        return;
    }
    // Under Wine a folder deleted while it is read lives on, empty, until it is let go of:
    // once names came or went since the source started and the folder was then quiet for a
    // tick, it is read afresh.
    if (!changedSinceTick && stamp.lastWritten != reading_->lastWritten)
        Renew(stamp, observer);
    if (NamesTrusted* still = Trusted())
        *still = NamesTrusted{stamp, false};
}

bool FolderWatch::ReadChangesOf(const FolderStamp& stamp) {
    if (Reads(stamp))
        return false;
    // Let go first: a folder the player deleted goes at once.
    StopReading();
    if (!source_->Start(folder_))
        return false;
    // Read after the start: a name that comes or goes from now on is reported, and moves the
    // folder's time past this one.
    const std::optional<FolderStamp> started = stamps_(folder_);
    if (!started || !started->SameFolderAs(stamp)) {
        StopReading();
        return false;
    }
    reading_ = *started;
    return true;
}

void FolderWatch::StopReading() {
    source_->Stop();
    reading_.reset();
}

void FolderWatch::Renew(const FolderStamp& stamp, FolderObserver& observer) {
    // What the source has read still counts; after a quiet tick that is rarely anything.
    TakePending(observer);
    if (!Trusted())
        return;
    const std::optional<FolderStamp> before = stamps_(folder_);
    if (!before || before->lastWritten != stamp.lastWritten)
        return;  // not quiet after all: another tick
    StopReading();
    // A name that came or went between the two sources is in neither's reports, but it moved
    // the folder's time: then the tick lists.
    const std::optional<FolderStamp> after =
        source_->Start(folder_) ? stamps_(folder_) : std::nullopt;
    if (!after || !after->SameFolderAs(stamp) || after->lastWritten != stamp.lastWritten) {
        state_ = MustList{};
        return;
    }
    reading_ = *after;
}

void FolderWatch::TakePending(FolderObserver& observer) {
    for (int batch = 0; batch < kMostPendingBatches && source_->Pending(); ++batch)
        TakeChanges(observer);
}

}  // namespace orvane
