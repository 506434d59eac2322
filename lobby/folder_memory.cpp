#include "lobby/folder_memory.h"

#include <algorithm>
#include <utility>

namespace orvane {

void FolderMemory::PathHoldsNoFolder() {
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
        std::rotate(folders_.begin(), known, known + 1);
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
    folders_.insert(folders_.begin(), std::move(entered));
    if (folders_.size() > kFoldersWithNames) {
        bare_.insert(bare_.begin(), folders_.back().identity);
        folders_.pop_back();
        if (bare_.size() > kBareFolders)
            bare_.pop_back();
    }
}

void FolderMemory::BeginListing(const FolderIdentity& folder) {
    Enter(folder);
    ++listing_;
}

bool FolderMemory::Listed(const std::wstring& name, const FileIdentity& file) {
    KnownFolder& current = folders_.front();
    const auto [found, added] =
        current.names.try_emplace(name, KnownFolder::KnownName{listing_, file});
    if (!added) {
        found->second.listing = listing_;
        // A file replaced between two looks is no new one for a listing, which compares names;
        // what the name leads to now is what a later report is compared with.
        if (!found->second.file || !found->second.file->SameFileAs(file))
            found->second.file = file;
        return false;
    }
    return !current.snapshot;
}

void FolderMemory::EndListing(ListingEnd end) {
    if (end != ListingEnd::Complete || folders_.empty())
        return;  // the names a failed listing did not reach may still be there
    KnownFolder& current = folders_.front();
    std::erase_if(current.names,
                  [this](const auto& known) { return known.second.listing != listing_; });
    current.snapshot = false;
}

const std::optional<FileIdentity>* FolderMemory::Find(const std::wstring& name) const {
    if (folders_.empty())
        return nullptr;
    const auto& names = folders_.front().names;
    const auto found = names.find(name);
    return found == names.end() ? nullptr : &found->second.file;
}

void FolderMemory::Remember(const std::wstring& name, std::optional<FileIdentity> file) {
    if (!folders_.empty())
        folders_.front().names.insert_or_assign(name, KnownFolder::KnownName{listing_, file});
}

void FolderMemory::Forget(const std::wstring& name) {
    if (!folders_.empty())
        folders_.front().names.erase(name);
}

const FolderIdentity* FolderMemory::Current() const {
    return folders_.empty() ? nullptr : &folders_.front().identity;
}

}  // namespace orvane
