#pragma once
// Which lobby file names the watcher knows in each folder that stood at the downloads path,
// and which file each led to, so that a folder seen before holds nothing new that it held
// then, whichever folders stood there meanwhile.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/file_identity.h"
#include "runtime/folder_listing.h"
#include "runtime/folder_stamp.h"

namespace orvane {

class FolderMemory {
  public:
    // Folders whose names are kept, the current one first; and folders, beyond those, of
    // which only the identity is kept: such a folder comes back as a snapshot.
    static constexpr std::size_t kFoldersWithNames = 4;
    static constexpr std::size_t kBareFolders = 64;

    // The one place that decides the first listing: the first folder the watch finds is taken
    // as it is, nothing in it new; but when the path named no folder before any was found,
    // the first folder to come later holds only new files.
    void PathHoldsNoFolder();

    // A listing of the folder begins: it becomes the current folder.
    void BeginListing(const FolderIdentity& folder);
    // A name the listing found, with what the listing tells of its file; true when it is new
    // (not known, and the listing is no snapshot). Known from now on either way.
    [[nodiscard]] bool Listed(const std::wstring& name, const FileIdentity& file);
    // A complete listing forgets the names it did not find and ends a snapshot; one that
    // failed forgets nothing, and a snapshot stays a snapshot until a listing completes.
    void EndListing(ListingEnd end);

    // What is known of a name in the current folder: nothing when it is not known, else the
    // file it was last known to lead to (nothing of it while that is not known yet).
    [[nodiscard]] const std::optional<FileIdentity>* Find(const std::wstring& name) const;
    [[nodiscard]] bool Knows(const std::wstring& name) const { return Find(name) != nullptr; }
    // Known from now on in the current folder, with its file when that is known.
    void Remember(const std::wstring& name, std::optional<FileIdentity> file);
    // Gone: the same name is new again.
    void Forget(const std::wstring& name);

    // The current folder, once a listing began.
    [[nodiscard]] const FolderIdentity* Current() const;

  private:
    struct KnownFolder {
        FolderIdentity identity;
        struct KnownName {
            // The number of the listing that found it last: at the end of a complete listing
            // the names with an older number are the ones that left.
            std::uint64_t listing = 0;
            std::optional<FileIdentity> file;
        };
        std::unordered_map<std::wstring, KnownName> names;
        bool snapshot = false;  // what a listing finds is not new until one completes
    };

    // Comes back as the current folder: with its names, as a snapshot, or new.
    void Enter(const FolderIdentity& folder);

    std::vector<KnownFolder> folders_;  // the current folder first, at most kFoldersWithNames
    std::vector<FolderIdentity> bare_;  // the most recent first, at most kBareFolders
    bool firstIsSnapshot_ = true;       // no folder has been entered yet
    std::uint64_t listing_ = 0;         // the number of the listing under way or last
};

}  // namespace orvane
