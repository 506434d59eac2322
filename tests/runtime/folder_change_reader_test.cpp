#include "runtime/folder_change_reader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane::test {
namespace {

constexpr wchar_t kMarker[] = L"zz_marker.txt";

// A change as a test writes it: "+name" added, "-name" removed, "+name/" an added folder.
std::wstring Describe(const NameChange& change) {
    return (change.kind == NameChangeKind::Added ? L"+" : L"-") + change.name +
           (change.entry == EntryKind::Folder ? L"/" : L"");
}

struct Taken {
    std::vector<std::wstring> names;  // every batch's names, in order, up to the marker
    bool listWholeFolder = false;     // some batch said so
    bool markerSeen = false;
};

// Takes batches as the reader signals them until the marker file's arrival has been taken:
// everything the test did before it made the marker has been taken by then (or the reader
// said to list the folder). The platform delivers records a moment after the change.
Taken TakeThroughMarker(FolderChangeReader& reader, int timeoutMs = 10000) {
    Taken taken;
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (!taken.markerSeen && reader.Running() && ::GetTickCount64() < end) {
        if (::WaitForSingleObject(reader.Event(), 100) != WAIT_OBJECT_0)
            continue;
        const FolderChanges changes = reader.Take();
        taken.listWholeFolder = taken.listWholeFolder || changes.listWholeFolder;
        for (const NameChange& change : changes.names) {
            if (change.name == kMarker) {
                // A marker made again shows as removed first.
                taken.markerSeen = change.kind == NameChangeKind::Added;
                if (taken.markerSeen)
                    break;
                continue;
            }
            taken.names.push_back(Describe(change));
        }
    }
    return taken;
}

class FolderChangeReaderTest : public ::testing::Test {
  protected:
    FolderChangeReaderTest() {
        MakeFolder(folder_);
        MakeFolder(staging_);
        WriteBytes(folder_ + L"old.bat", "@echo off\r\n");
    }

    // Made anew each time, so that it is always an added name.
    void MakeMarker() {
        (void)::DeleteFileW((folder_ + kMarker).c_str());
        WriteBytes(folder_ + kMarker, "x");
    }

    TempFolder root_;
    const std::wstring folder_ = root_ / L"Downloads\\";
    const std::wstring staging_ = root_ / L"staging\\";  // same volume: a move is a rename
};

TEST(FolderChangeReader, ReportsEachAddedAndRemovedNameUnderItsLongName) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring& folder, const std::wstring& staging)> change;
        std::vector<std::wstring> expected;
    };
    const auto move = [](const std::wstring& from, const std::wstring& to) {
        ASSERT_TRUE(::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
    };
    const Case cases[] = {
        {"moved in from beside the folder",
         [&](const std::wstring& f, const std::wstring& s) {
             WriteBytes(s + L"lobby_join_42.bat", "@echo off\r\n");
             move(s + L"lobby_join_42.bat", f + L"lobby_join_42.bat");
         },
         {L"+lobby_join_42.bat"}},
        {"written in place",
         [](const std::wstring& f, const std::wstring&) { WriteBytes(f + L"host_a.bat", "x"); },
         {L"+host_a.bat"}},
        {"deleted",
         [](const std::wstring& f, const std::wstring&) {
             ASSERT_TRUE(::DeleteFileW((f + L"old.bat").c_str()));
         },
         {L"-old.bat"}},
        {"renamed",
         [&](const std::wstring& f, const std::wstring&) { move(f + L"old.bat", f + L"new.bat"); },
         {L"-old.bat", L"+new.bat"}},
        {"deleted and made again under the same name",
         [](const std::wstring& f, const std::wstring&) {
             ASSERT_TRUE(::DeleteFileW((f + L"old.bat").c_str()));
             WriteBytes(f + L"old.bat", "@echo off\r\n");
         },
         {L"-old.bat", L"+old.bat"}},
        {"written under a temporary name, then renamed to its own",
         [&](const std::wstring& f, const std::wstring&) {
             WriteBytes(f + L"host_b.bat.crdownload", "@echo off\r\n");
             move(f + L"host_b.bat.crdownload", f + L"host_b.bat");
         },
         {L"-host_b.bat.crdownload", L"+host_b.bat"}},
        {"a name whose short name ends in .BAT",
         [](const std::wstring& f, const std::wstring&) { WriteBytes(f + L"host.batch", "x"); },
         {L"+host.batch"}},
        {"written to, read and held open: no name changes",
         [](const std::wstring& f, const std::wstring&) {
             WriteBytes(f + L"old.bat", "@echo off\r\nrem longer\r\n");
             (void)ReadBytes(f + L"old.bat");
             UniqueFile held(::CreateFileW((f + L"old.bat").c_str(), GENERIC_READ, 0, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
             ASSERT_TRUE(held);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const std::wstring folder = root / L"Downloads\\";
        const std::wstring staging = root / L"staging\\";
        MakeFolder(folder);
        MakeFolder(staging);
        WriteBytes(folder + L"old.bat", "@echo off\r\n");
        FolderChangeReader reader;
        ASSERT_TRUE(reader.Start(folder));
        c.change(folder, staging);
        WriteBytes(folder + kMarker, "x");
        const Taken taken = TakeThroughMarker(reader);
        ASSERT_TRUE(taken.markerSeen);
        EXPECT_FALSE(taken.listWholeFolder);
        EXPECT_EQ(taken.names, c.expected);
        EXPECT_TRUE(reader.Running());
    }
}

TEST_F(FolderChangeReaderTest, SignalsOnlyWhenSomethingWaitsToBeTaken) {
    FolderChangeReader reader;
    ASSERT_TRUE(reader.Start(folder_));
    ASSERT_NE(reader.Event(), nullptr);
    EXPECT_EQ(::WaitForSingleObject(reader.Event(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // A take with nothing read gives nothing and keeps reading.
    const FolderChanges nothing = reader.Take();
    EXPECT_FALSE(nothing.listWholeFolder);
    EXPECT_TRUE(nothing.names.empty());

    MakeMarker();
    ASSERT_EQ(::WaitForSingleObject(reader.Event(), 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(TakeThroughMarker(reader).markerSeen);
    EXPECT_EQ(::WaitForSingleObject(reader.Event(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(FolderChangeReaderTest, RecordsThatDoNotFitAreReportedLostNotHandedOnInPart) {
    // Sixty records queued before the first take cannot fit in 256 bytes: the platform drops
    // them, and the reader asks for a listing instead of handing on the part that fitted.
    FolderChangeReader reader(256);
    ASSERT_TRUE(reader.Start(folder_));
    for (int i = 0; i < 60; ++i)
        WriteBytes(folder_ + L"host_" + std::to_wstring(i) + L".bat", "x");
    MakeMarker();
    bool listWholeFolder = false;
    EXPECT_TRUE(WaitUntil([&] {
        while (::WaitForSingleObject(reader.Event(), 0) == WAIT_OBJECT_0)
            listWholeFolder = listWholeFolder || reader.Take().listWholeFolder;
        return listWholeFolder;
    }));
    EXPECT_TRUE(reader.Running());

    // Reading goes on with room to spare.
    WriteBytes(folder_ + L"host_after.bat", "x");
    MakeMarker();
    const Taken after = TakeThroughMarker(reader);
    EXPECT_TRUE(after.markerSeen);
    EXPECT_EQ(after.names, std::vector<std::wstring>{L"+host_after.bat"});
}

TEST_F(FolderChangeReaderTest, AFolderReadCanBeRenamedAndIsLetGoOfWhenStopped) {
    FolderChangeReader reader;
    ASSERT_TRUE(reader.Start(folder_));
    const std::wstring renamed = root_ / L"renamed\\";
    ASSERT_TRUE(::MoveFileW(folder_.c_str(), renamed.c_str()));
    reader.Stop();
    EXPECT_FALSE(reader.Running());
    EXPECT_EQ(reader.Event(), nullptr);

    // Deleted while it is read, a folder stays (empty) under Wine until the reader lets go.
    ASSERT_TRUE(reader.Start(renamed));
    RemoveTree(renamed);
    (void)reader.Take();
    reader.Stop();
    EXPECT_EQ(::GetFileAttributesW(renamed.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FolderChangeReader, AFolderThatCannotBeOpenedIsNotRead) {
    TempFolder root;
    WriteBytes(root / L"file.bat", "x");
    FolderChangeReader reader;
    for (const std::wstring& path : {root / L"missing\\", root / L"file.bat", std::wstring()}) {
        SCOPED_TRACE(testing::PrintToString(path));
        EXPECT_FALSE(reader.Start(path));
        EXPECT_FALSE(reader.Running());
        EXPECT_EQ(reader.Event(), nullptr);
        const FolderChanges changes = reader.Take();
        EXPECT_FALSE(changes.listWholeFolder);
        EXPECT_TRUE(changes.names.empty());
    }
}

// Records as the platform writes them, for names it would report in their short form.
class RecordBuffer {
  public:
    RecordBuffer& Add(DWORD action, std::wstring_view name) {
        const std::size_t start = bytes_.size();
        const std::size_t size =
            (offsetof(FILE_NOTIFY_INFORMATION, FileName) + name.size() * sizeof(wchar_t) + 3) &
            ~std::size_t{3};
        bytes_.resize(start + size, 0);
        FILE_NOTIFY_INFORMATION header{};
        header.Action = action;
        header.FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        std::memcpy(bytes_.data() + start, &header, offsetof(FILE_NOTIFY_INFORMATION, FileName));
        std::memcpy(bytes_.data() + start + offsetof(FILE_NOTIFY_INFORMATION, FileName),
                    name.data(), name.size() * sizeof(wchar_t));
        if (last_ != kNone) {
            const auto next = static_cast<DWORD>(start - last_);
            std::memcpy(bytes_.data() + last_, &next, sizeof next);
        }
        last_ = start;
        return *this;
    }
    [[nodiscard]] const std::vector<unsigned char>& Bytes() const { return bytes_; }

  private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    std::vector<unsigned char> bytes_;
    std::size_t last_ = kNone;
};

std::vector<std::wstring> Described(const FolderChanges& changes) {
    std::vector<std::wstring> out;
    for (const NameChange& change : changes.names)
        out.push_back(Describe(change));
    return out;
}

std::wstring ShortNameOf(const std::wstring& path) {
    wchar_t shortPath[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    const std::wstring full(shortPath, length);
    return full.substr(full.find_last_of(L'\\') + 1);
}

// The parser needs no folder: bytes in, names out, in record order.
TEST(ParseChangeRecords, GivesEachRecordedNameAndItsKind) {
    const std::vector<unsigned char> bytes = RecordBuffer()
                                                 .Add(FILE_ACTION_ADDED, L"host_a.bat")
                                                 .Add(FILE_ACTION_MODIFIED, L"host_a.bat")
                                                 .Add(FILE_ACTION_RENAMED_OLD_NAME, L"x.crdownload")
                                                 .Add(FILE_ACTION_RENAMED_NEW_NAME, L"LOBBY_~1.BAT")
                                                 .Add(FILE_ACTION_REMOVED, L"матч.bat")
                                                 .Bytes();
    const ParsedRecords parsed = ParseChangeRecords(bytes.data(), bytes.size());
    EXPECT_FALSE(parsed.cutShort);
    EXPECT_EQ(parsed.names, (std::vector<RecordedName>{
                                {NameChangeKind::Added, L"host_a.bat"},
                                {NameChangeKind::Removed, L"x.crdownload"},
                                {NameChangeKind::Added, L"LOBBY_~1.BAT"},
                                {NameChangeKind::Removed, L"матч.bat"},
                            }));
    // Cut anywhere inside a record, none of them is trusted.
    for (const std::size_t cut : {std::size_t{4}, std::size_t{13}, bytes.size() - 4}) {
        SCOPED_TRACE(cut);
        const ParsedRecords cutShort = ParseChangeRecords(bytes.data(), cut);
        EXPECT_TRUE(cutShort.cutShort);
        EXPECT_TRUE(cutShort.names.empty());
    }
    EXPECT_TRUE(ParseChangeRecords(bytes.data(), 0).names.empty());
}

TEST(ResolveRecordedNames, ResolvesShortNamesAndAsksForAListingWhereItCannot) {
    TempFolder folder;
    WriteBytes(folder / L"lobby_join_42.bat", "x");
    WriteBytes(folder / L"host.batch", "x");
    MakeFolder(folder / L"host_folder.bat\\");
    const std::wstring lobbyShort = ShortNameOf(folder / L"lobby_join_42.bat");
    const std::wstring batchShort = ShortNameOf(folder / L"host.batch");
    ASSERT_NE(lobbyShort, L"lobby_join_42.bat");
    ASSERT_NE(batchShort, L"host.batch");
    const std::wstring shortGone = L"LOBBY_~1.BAT";  // the short name of a file that has left

    struct Case {
        const char* name;
        RecordBuffer records;
        bool listWholeFolder;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"a short name added is the file's long name",
         RecordBuffer().Add(FILE_ACTION_ADDED, lobbyShort),
         false,
         {L"+lobby_join_42.bat"}},
        {"a short name ending in .BAT renamed to is the long name that does not",
         RecordBuffer().Add(FILE_ACTION_RENAMED_NEW_NAME, batchShort),
         false,
         {L"+host.batch"}},
        {"a folder keeps its kind",
         RecordBuffer().Add(FILE_ACTION_ADDED, L"host_folder.bat"),
         false,
         {L"+host_folder.bat/"}},
        {"names that left come first, each once; a name added and gone again is left out",
         RecordBuffer()
             .Add(FILE_ACTION_ADDED, L"lobby_join_42.bat")
             .Add(FILE_ACTION_ADDED, L"gone.bat")
             .Add(FILE_ACTION_RENAMED_OLD_NAME, L"old.bat")
             .Add(FILE_ACTION_REMOVED, L"gone.bat")
             .Add(FILE_ACTION_ADDED, lobbyShort)
             .Add(FILE_ACTION_MODIFIED, L"host.batch"),
         false,
         {L"-old.bat", L"-gone.bat", L"+lobby_join_42.bat"}},
        {"a removed short name cannot be followed to its long name",
         RecordBuffer()
             .Add(FILE_ACTION_ADDED, L"lobby_join_42.bat")
             .Add(FILE_ACTION_REMOVED, shortGone),
         true,
         {}},
        {"a short name renamed from cannot either",
         RecordBuffer().Add(FILE_ACTION_RENAMED_OLD_NAME, shortGone),
         true,
         {}},
        {"a long name with a tilde in lower case is no short name",
         RecordBuffer().Add(FILE_ACTION_REMOVED, L"host~1.bat"),
         false,
         {L"-host~1.bat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char>& bytes = c.records.Bytes();
        const FolderChanges changes =
            ResolveRecordedNames(folder.Path(), ParseChangeRecords(bytes.data(), bytes.size()));
        EXPECT_EQ(changes.listWholeFolder, c.listWholeFolder);
        EXPECT_EQ(Described(changes), c.expected);
    }
}

TEST(ResolveRecordedNames, RecordsCutShortAreNotTrusted) {
    TempFolder folder;
    WriteBytes(folder / L"host_a.bat", "x");
    const FolderChanges changes = ResolveRecordedNames(
        folder.Path(), ParsedRecords{true, {{NameChangeKind::Added, L"host_a.bat"}}});
    EXPECT_TRUE(changes.listWholeFolder);
    EXPECT_TRUE(changes.names.empty());
}

}  // namespace
}  // namespace orvane::test
