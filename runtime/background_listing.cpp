#include "runtime/background_listing.h"

#include <memory>
#include <utility>

namespace orvane {

namespace {

using Work = std::function<void()>;

DWORD WINAPI RunWork(LPVOID context) {
    const std::unique_ptr<Work> work(static_cast<Work*>(context));
    (*work)();
    return 0;
}

}  // namespace

UniqueKernelHandle RunOnThread(std::function<void()> work) {
    auto owned = std::make_unique<Work>(std::move(work));
    UniqueKernelHandle thread(::CreateThread(nullptr, 0, RunWork, owned.get(), 0, nullptr));
    if (thread) {
        (void)owned.release();  // the thread owns it now
    } else {
        (*owned)();
    }
    return thread;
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
    if (thread_)
        (void)::WaitForSingleObject(thread_.get(), INFINITE);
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
