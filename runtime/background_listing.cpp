#include "runtime/background_listing.h"

#include <utility>

namespace orvane {

std::thread RunOnThread(std::function<void()> work) {
    return std::thread(std::move(work));
}

BackgroundListing::BackgroundListing(std::wstring folder, std::wstring pattern, FolderLister lister,
                                     EntryFilter keep, const ListingRunner& run)
    : folder_(std::move(folder)),
      pattern_(std::move(pattern)),
      lister_(std::move(lister)),
      keep_(std::move(keep)),
      done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!done_) {
        Work();
        return;
    }
    thread_ = run([this] { Work(); });
}

BackgroundListing::~BackgroundListing() {
    if (thread_.joinable())
        thread_.join();
}

bool BackgroundListing::Finished() const {
    return !done_ || ::WaitForSingleObject(done_.get(), 0) == WAIT_OBJECT_0;
}

void BackgroundListing::Work() {
    end_ = lister_(folder_, pattern_, [this](const FolderEntry& entry) {
        if (!keep_ || keep_(entry))
            entries_.push_back(
                {std::wstring(entry.name), entry.kind, entry.size, entry.lastWritten});
    });
    // The last thing the work does: the owner reads what it wrote only after this.
    if (done_)
        ::SetEvent(done_.get());
}

}  // namespace orvane
