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

// One record as the platform wrote it: the name may be the short 8.3 form of a long one.
struct RecordedName {
    NameChangeKind kind = NameChangeKind::Added;
    std::wstring name;

    [[nodiscard]] bool operator==(const RecordedName&) const = default;
};

struct ParsedRecords {
    bool cutShort = false;            // the bytes end inside a record, or a record is malformed
    std::vector<RecordedName> names;  // in record order; empty when cutShort
};

// The names a buffer of FILE_NOTIFY_INFORMATION records reports as added (created, renamed
// to) and removed (deleted, renamed from); a file written to changes no name. Bytes in,
// names out: nothing is looked up.
[[nodiscard]] ParsedRecords ParseChangeRecords(const void* records, std::size_t bytes);

// What the recorded names stand for in the folder as it is now: every name that left, each
// once, then every name that came and is still there, each once under its long name and
// with its kind. listWholeFolder when the records were cut short, a name cannot be looked
// up, or a removed name was a short name that no longer leads to its long one.
[[nodiscard]] FolderChanges ResolveRecordedNames(std::wstring_view folder,
                                                 const ParsedRecords& records);

// Where a folder's changes come from: the platform's records in the program (the reader
// below), a script in tests.
class ChangeSource {
  public:
    virtual ~ChangeSource() = default;

    // Starts reading the folder's changes afresh (a running read is stopped first). False,
    // and not running, when the folder cannot be read.
    virtual bool Start(std::wstring_view folder) = 0;
    // Lets go of the folder; what was not taken is dropped.
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool Running() const = 0;
    // Signalled while changes wait to be taken (a handle to wait on beside the window's
    // messages); nullptr when there is none to wait on.
    [[nodiscard]] virtual HANDLE Event() const = 0;
    // Whether changes wait to be taken now.
    [[nodiscard]] virtual bool Pending() const = 0;
    // The changes read since the last take; none when nothing completed. A source that
    // failed stops, and says listWholeFolder.
    [[nodiscard]] virtual FolderChanges Take() = 0;
};

class FolderChangeReader final : public ChangeSource {
  public:
    // Bytes the platform may queue records in between two takes; 64 KiB is also the most a
    // network share accepts.
    static constexpr std::size_t kDefaultBufferBytes = 64 * 1024;

    explicit FolderChangeReader(std::size_t bufferBytes = kDefaultBufferBytes);
    ~FolderChangeReader();
    FolderChangeReader(const FolderChangeReader&) = delete;
    FolderChangeReader& operator=(const FolderChangeReader&) = delete;

    bool Start(std::wstring_view folder) override;
    void Stop() override;
    [[nodiscard]] bool Running() const override { return static_cast<bool>(folder_); }
    [[nodiscard]] HANDLE Event() const override { return Running() ? event_.get() : nullptr; }
    [[nodiscard]] bool Pending() const override;
    // The next read is issued before the records are looked at, so nothing falls between two
    // reads. A read that failed (the folder was deleted, say) also stops the reader: it lets
    // go of the folder and says listWholeFolder.
    [[nodiscard]] FolderChanges Take() override;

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
