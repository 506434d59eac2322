#include "runtime/directory_scan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

using test::TempFolder;
using test::WriteBytes;

using Listing = std::map<std::wstring, int>;  // name -> entry kind

// Runs a whole scan in the slot and ends it.
Listing Scan(int slot, std::wstring_view folder, std::wstring_view pattern) {
    Listing entries;
    if (!BeginScan(slot, folder, pattern))
        return {{L"<failed>", -1}};
    while (NextEntry(slot))
        entries[std::wstring(EntryName(slot))] = EntryKind(slot);
    EndScan(slot);
    return entries;
}

// A downloads folder with two batch files, a folder whose name matches "*.bat", and
// other files.
class DirectoryScanTest : public ::testing::Test {
  protected:
    DirectoryScanTest() {
        WriteBytes(folder_ / L"host_game.bat", "a");
        WriteBytes(folder_ / L"join game.bat", "b");
        WriteBytes(folder_ / L"notes.txt", "c");
        test::MakeFolder(folder_ / L"folder.bat");
        test::MakeFolder(folder_ / L"empty");
    }
    TempFolder folder_;
    const Listing batches_{{L"host_game.bat", kEntryFile},
                           {L"join game.bat", kEntryFile},
                           {L"folder.bat", kEntryFolder}};
};

TEST_F(DirectoryScanTest, ListsTheMatchingEntriesWithTheirKind) {
    const std::wstring withSlash = folder_.Path();
    const std::wstring bare = withSlash.substr(0, withSlash.size() - 1);
    EXPECT_EQ(Scan(0, withSlash, L"*.bat"), batches_);
    EXPECT_EQ(Scan(0, bare, L"*.bat"), batches_);
    EXPECT_EQ(Scan(0, bare + L"/", L"*.bat"), batches_);
    EXPECT_EQ(Scan(0, bare, L"join*"), (Listing{{L"join game.bat", kEntryFile}}));

    // An empty pattern lists everything, "." and ".." included.
    const Listing all = Scan(0, bare, L"");
    EXPECT_EQ(all.size(), 7u);
    EXPECT_EQ(all.at(L"notes.txt"), kEntryFile);
    EXPECT_EQ(all.at(L"empty"), kEntryFolder);
    EXPECT_EQ(all.at(L".."), kEntryFolder);
}

TEST_F(DirectoryScanTest, AFolderWithoutAMatchIsAnEmptyScan) {
    ASSERT_NE(BeginScan(0, folder_ / L"empty", L"*.bat"), 0);
    EXPECT_EQ(NextEntry(0), 0);
    EXPECT_EQ(EntryName(0), L"");
    EXPECT_EQ(EntryKind(0), kNoScan);
    EXPECT_EQ(NextEntry(0), 0);
    EndScan(0);
}

TEST_F(DirectoryScanTest, AMissingFolderFailsAndLeavesTheSlotFree) {
    ASSERT_NE(BeginScan(0, folder_.Path(), L"*.bat"), 0);
    ASSERT_NE(NextEntry(0), 0);
    EXPECT_EQ(BeginScan(0, folder_ / L"missing", L"*.bat"), 0);
    EXPECT_EQ(NextEntry(0), 0);
    EXPECT_EQ(EntryName(0), L"");
    EXPECT_EQ(EntryKind(0), kNoScan);
    EXPECT_EQ(BeginScan(0, folder_ / L"notes.txt", L"*.bat"), 0);
    EXPECT_EQ(BeginScan(-1, folder_.Path(), L"*.bat"), 0);
}

TEST_F(DirectoryScanTest, SlotsWithoutAScanGiveNothing) {
    for (int slot : {0, 5, 15, 16, 1000, -1}) {
        EndScan(slot);
        EXPECT_EQ(NextEntry(slot), 0) << slot;
        EXPECT_EQ(EntryName(slot), L"") << slot;
        EXPECT_EQ(EntryKind(slot), kNoScan) << slot;
    }
}

TEST_F(DirectoryScanTest, ASecondBeginScanOnABusySlotStartsAfresh) {
    TempFolder other;
    WriteBytes(other / L"lurker_2.bat", "x");
    ASSERT_NE(BeginScan(0, folder_.Path(), L"*.bat"), 0);
    ASSERT_NE(NextEntry(0), 0);
    ASSERT_NE(NextEntry(0), 0);
    EXPECT_EQ(Scan(0, other.Path(), L"*.bat"), (Listing{{L"lurker_2.bat", kEntryFile}}));
    // And the first folder again from its first entry.
    EXPECT_EQ(Scan(0, folder_.Path(), L"*.bat"), batches_);
}

TEST_F(DirectoryScanTest, SlotsScanIndependentlyAndTheTableGrows) {
    TempFolder other;
    WriteBytes(other / L"lurker_1.bat", "x");
    ASSERT_NE(BeginScan(0, folder_.Path(), L"*.bat"), 0);
    ASSERT_NE(BeginScan(40, other.Path(), L"*.bat"), 0);
    Listing first, second;
    while (NextEntry(0)) {
        first[std::wstring(EntryName(0))] = EntryKind(0);
        if (NextEntry(40))
            second[std::wstring(EntryName(40))] = EntryKind(40);
    }
    EndScan(0);
    EXPECT_EQ(NextEntry(40), 0);
    EndScan(40);
    EXPECT_EQ(first, batches_);
    EXPECT_EQ(second, (Listing{{L"lurker_1.bat", kEntryFile}}));
}

}  // namespace
}  // namespace orvane
