#include "runtime/folder_listing.h"

#include <string>

#include "runtime/file_services.h"
#include "runtime/path_text.h"
#include "runtime/win32_numbers.h"

namespace orvane {

std::optional<FolderListing> FolderListing::Open(std::wstring_view folder,
                                                 std::wstring_view pattern) {
    const std::wstring search =
        LongPathForm(JoinPath(folder, pattern.empty() ? std::wstring_view(L"*.*") : pattern));

    FolderListing listing;
    listing.search_.reset(::FindFirstFileW(search.c_str(), &listing.data_));
    if (!listing.search_ && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    listing.hasEntry_ = static_cast<bool>(listing.search_);
    return listing;
}

FolderEntry FolderListing::Current() const {
    const bool folder = (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return {std::wstring_view(data_.cFileName), folder ? EntryKind::Folder : EntryKind::File,
            JoinedHalves(data_.nFileSizeHigh, data_.nFileSizeLow), TicksOf(data_.ftLastWriteTime)};
}

void FolderListing::Advance() {
    if (!hasEntry_)
        return;
    hasEntry_ = ::FindNextFileW(search_.get(), &data_) != FALSE;
    // Only "no more files" is the end; anything else leaves the rest of the folder unseen.
    if (!hasEntry_)
        failed_ = ::GetLastError() != ERROR_NO_MORE_FILES;
}

ListingEnd ListFolder(std::wstring_view folder, std::wstring_view pattern,
                      const EntryVisitor& visit) {
    auto listing = FolderListing::Open(folder, pattern);
    if (!listing)
        return ListingEnd::Failed;
    for (const FolderEntry& entry : *listing)
        visit(entry);
    return listing->Failed() ? ListingEnd::Failed : ListingEnd::Complete;
}

}  // namespace orvane
