#pragma once
// One pass over the entries of a folder that match a wildcard pattern:
//
//   if (auto listing = FolderListing::Open(folder, L"*.bat")) {
//       for (const FolderEntry& entry : *listing) ...
//   }
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>

#include "runtime/unique_handles.h"

namespace orvane {

enum class EntryKind { File, Folder };

struct FolderEntry {
    std::wstring_view name;  // the long name without folder part
    EntryKind kind;
    std::uint64_t size = 0;         // of a file, in bytes
    std::uint64_t lastWritten = 0;  // as a FILETIME counts it
};

class FolderListing {
  public:
    // A listing of the entries of the folder that match the pattern ("*.*" when empty); the
    // folder is the same with or without its final separator. Nothing when the folder cannot
    // be listed; a folder without a match gives an empty listing.
    [[nodiscard]] static std::optional<FolderListing> Open(std::wstring_view folder,
                                                           std::wstring_view pattern);

    // Walks the listing once. The entry's name stays valid while the iterator is on it:
    // it lives in the listing, which the next step overwrites.
    class Iterator {
      public:
        using iterator_concept = std::input_iterator_tag;
        using value_type = FolderEntry;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(FolderListing* listing) : listing_(listing) {}

        [[nodiscard]] FolderEntry operator*() const { return listing_->Current(); }
        Iterator& operator++() {
            listing_->Advance();
            return *this;
        }
        void operator++(int) { listing_->Advance(); }
        [[nodiscard]] bool operator==(std::default_sentinel_t) const {
            return listing_ == nullptr || !listing_->hasEntry_;
        }

      private:
        FolderListing* listing_ = nullptr;
    };

    // Single pass: a second begin() goes on where the first one stopped.
    [[nodiscard]] Iterator begin() { return Iterator(this); }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }

    // After the walk: the platform stopped the listing with an error before its end, so
    // entries may be missing from it.
    [[nodiscard]] bool Failed() const { return failed_; }

  private:
    FolderListing() = default;
    [[nodiscard]] FolderEntry Current() const;
    void Advance();

    UniqueFind search_;      // empty for a folder without a match
    bool hasEntry_ = false;  // data_ holds the current entry
    bool failed_ = false;
    WIN32_FIND_DATAW data_{};
};

// How a whole listing went: every entry was seen, or some may be missing.
enum class ListingEnd { Complete, Failed };

using EntryVisitor = std::function<void(const FolderEntry& entry)>;

// Hands every entry of the folder that matches the pattern to visit, in listing order.
// Failed when the folder could not be listed or the listing stopped part-way.
ListingEnd ListFolder(std::wstring_view folder, std::wstring_view pattern,
                      const EntryVisitor& visit);

// Lists a folder as ListFolder does; tests hand in listings that stop part-way.
using FolderLister = std::function<ListingEnd(std::wstring_view folder, std::wstring_view pattern,
                                              const EntryVisitor& visit)>;

}  // namespace orvane
