#pragma once
// Reads which names in one folder were added or removed, as the platform reports them,
// so that a folder need not be listed to learn what changed:
//
//   FolderChangeReader reader;
//   reader.Start(folder);
//   ... wait on reader.Event() beside other work ...
//   FolderChanges changes = reader.Take();
//   if (changes.listWholeFolder) ... list the folder ... else ... look at changes.names ...
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/folder_listing.h"
#include "runtime/unique_handles.h"

namespace orvane {

enum class NameChangeKind { Added, Removed };

struct NameChange {
    NameChangeKind kind = NameChangeKind::Added;
    // The long name, without folder part. An added name is resolved when it is taken, so a
    // record that carried the short 8.3 name comes out under the file's real name.
    std::wstring name;
    EntryKind entry = EntryKind::File;  // what an added name is; File for a removed one
};

struct FolderChanges {
    // The names below cannot be trusted to be all that changed: records were lost (the
    // platform's buffer overflowed), a read failed, or a removed name was a short name that
    // no longer leads to its long one. The folder has to be listed.
    bool listWholeFolder = false;
    // Every name that left, each once, then every name that came and is there now, each
    // once; a rename is the old name removed and the new one added, and a name that left and
    // came back is in both. Empty when listWholeFolder is set.
    std::vector<NameChange> names;
};

// What a buffer of FILE_NOTIFY_INFORMATION records says about the folder, every added name
// resolved in the folder as it is now; listWholeFolder for records cut short. The reader's
// own step, open to tests, which cannot make the platform record a short name.
[[nodiscard]] FolderChanges ChangesFromRecords(std::wstring_view folder, const void* records,
                                               std::size_t bytes);

class FolderChangeReader {
  public:
    // Bytes the platform may queue records in between two takes; 64 KiB is also the most a
    // network share accepts.
    static constexpr std::size_t kDefaultBufferBytes = 64 * 1024;

    explicit FolderChangeReader(std::size_t bufferBytes = kDefaultBufferBytes);
    ~FolderChangeReader();
    FolderChangeReader(const FolderChangeReader&) = delete;
    FolderChangeReader& operator=(const FolderChangeReader&) = delete;

    // Starts reading the folder's added and removed file names afresh (a running read is
    // stopped first). False, and not running, when the folder cannot be opened or read.
    bool Start(std::wstring_view folder);
    // Lets go of the folder; what was not taken is dropped.
    void Stop();
    [[nodiscard]] bool Running() const { return static_cast<bool>(folder_); }

    // Signalled while changes wait to be taken; nullptr when not running. Take resets it.
    [[nodiscard]] HANDLE Event() const { return Running() ? event_.get() : nullptr; }

    // The changes read since the last take; none when nothing completed. The next read is
    // issued before the records are looked at, so nothing falls between two reads. A read
    // that failed (the folder was deleted, say) also stops the reader: it lets go of the
    // folder and says listWholeFolder.
    [[nodiscard]] FolderChanges Take();

    // For tests: the next Take says listWholeFolder, as when the platform's buffer overflowed
    // (which a reader that takes quickly may never see), and drops the records read so far.
    // Signals the event.
    void ForceOverflow();

  private:
    bool IssueRead();

    std::size_t bufferBytes_;
    std::wstring path_;  // the folder's path with a final separator
    UniqueFile folder_;
    UniqueKernelHandle event_;
    OVERLAPPED overlapped_{};
    bool pending_ = false;      // a read is under way in buffers_[reading_]
    bool recordsLost_ = false;  // the next take says listWholeFolder
    // Two buffers: the platform fills one while the other is looked at.
    std::vector<DWORD> buffers_[2];
    int reading_ = 0;
};

}  // namespace orvane
