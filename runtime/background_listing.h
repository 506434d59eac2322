#pragma once
// A folder listed on a thread of its own, so that the window's thread goes on answering while
// a folder of any size is read. It keeps only the entries its filter accepts: the memory it
// takes grows with those alone.
//
//   BackgroundListing listing(folder, L"*.bat", ListFolder, keep, RunOnThread);
//   ... when listing.Done() is signalled: listing.End(), listing.Entries() ...
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/folder_listing.h"
#include "runtime/unique_handles.h"

namespace orvane {

// An entry a listing kept, with its name held.
struct KeptEntry {
    std::wstring name;
    EntryKind kind = EntryKind::File;
    std::uint64_t size = 0;
    std::uint64_t lastWritten = 0;

    [[nodiscard]] FolderEntry View() const { return {name, kind, size, lastWritten}; }
};

using EntryFilter = std::function<bool(const FolderEntry& entry)>;

// Runs the work somewhere: on a thread of its own in the program (RunOnThread), whose handle
// comes back to be waited for; tests run it when they choose, and hand back none.
using ListingRunner = std::function<UniqueKernelHandle(std::function<void()> work)>;

// Starts the work on a thread of its own; where no thread can be started, it runs before this
// returns, and no handle comes back.
[[nodiscard]] UniqueKernelHandle RunOnThread(std::function<void()> work);

class BackgroundListing {
  public:
    // Starts the listing at once. Nothing when its event cannot be made.
    BackgroundListing(std::wstring folder, std::wstring pattern, FolderLister lister,
                      EntryFilter keep, const ListingRunner& run);
    // Waits for the listing's end: a folder is never listed behind the launcher's back.
    ~BackgroundListing();
    BackgroundListing(const BackgroundListing&) = delete;
    BackgroundListing& operator=(const BackgroundListing&) = delete;

    // Signalled once the listing ended; nothing when no event could be made, and then the
    // listing ran before the constructor returned.
    [[nodiscard]] HANDLE Done() const { return done_.get(); }
    [[nodiscard]] bool Finished() const;

    // Once finished: how it ended, and the entries it kept in the order it found them.
    [[nodiscard]] ListingEnd End() const { return end_; }
    [[nodiscard]] const std::vector<KeptEntry>& Entries() const { return entries_; }

  private:
    void Work();

    std::wstring folder_;
    std::wstring pattern_;
    FolderLister lister_;
    EntryFilter keep_;
    UniqueKernelHandle done_;
    // Written by the work alone until Done is signalled, read by the owner alone after.
    ListingEnd end_ = ListingEnd::Failed;
    std::vector<KeptEntry> entries_;
    UniqueKernelHandle thread_;
};

}  // namespace orvane
