#include "lobby/folder_memory.h"

#include <algorithm>
#include <utility>

namespace orvane {

void FolderMemory::NoFolderAtStart() {
    if (folders_.empty() && bare_.empty())
        firstIsSnapshot_ = false;
}

void FolderMemory::Enter(const FolderIdentity& folder) {
    if (!folders_.empty() && folders_.front().identity == folder)
        return;
    const auto known =
        std::find_if(folders_.begin(), folders_.end(),
                     [&folder](const KnownFolder& f) { return f.identity == folder; });
    if (known != folders_.end()) {
        folders_.splice(folders_.begin(), folders_, known);
        return;
    }
    // A folder whose names were dropped may hold anything from before: nothing in it is new
    // until a listing has found what it holds. A folder never seen before holds only new files.
    KnownFolder entered{folder, {}, firstIsSnapshot_};
    firstIsSnapshot_ = false;
    if (const auto bare = std::find(bare_.begin(), bare_.end(), folder); bare != bare_.end()) {
        bare_.erase(bare);
        entered.snapshot = true;
    }
    folders_.push_front(std::move(entered));
    if (folders_.size() > kFoldersWithNames) {
        bare_.push_front(folders_.back().identity);
        folders_.pop_back();
        if (bare_.size() > kBareFolders)
            bare_.pop_back();
    }
}

void FolderMemory::BeginListing(const FolderIdentity& folder) {
    Enter(folder);
    ++listing_;
}

bool FolderMemory::Listed(const std::wstring& name) {
    KnownFolder& current = folders_.front();
    const auto [found, added] = current.names.try_emplace(name, listing_);
    if (!added) {
        found->second = listing_;
        return false;
    }
    return !current.snapshot;
}

void FolderMemory::EndListing(ListingEnd end) {
    if (end != ListingEnd::Complete || folders_.empty())
        return;  // the names a failed listing did not reach may still be there
    KnownFolder& current = folders_.front();
    std::erase_if(current.names, [this](const auto& known) { return known.second != listing_; });
    current.snapshot = false;
}

bool FolderMemory::Added(const std::wstring& name) {
    // Reported as it came, so after the start of the watch: new, even while a snapshot waits
    // for a complete listing.
    return !folders_.empty() && folders_.front().names.try_emplace(name, listing_).second;
}

void FolderMemory::Forget(const std::wstring& name) {
    if (!folders_.empty())
        folders_.front().names.erase(name);
}

bool FolderMemory::Knows(const std::wstring& name) const {
    return !folders_.empty() && folders_.front().names.contains(name);
}

const FolderIdentity* FolderMemory::Current() const {
    return folders_.empty() ? nullptr : &folders_.front().identity;
}

}  // namespace orvane
