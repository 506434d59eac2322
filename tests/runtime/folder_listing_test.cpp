#include "runtime/folder_listing.h"

#include <gtest/gtest.h>

#include <map>
#include <ranges>
#include <string>
#include <vector>

#include "runtime/file_services.h"
#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

using test::TempFolder;
using test::WriteBytes;

static_assert(std::ranges::input_range<FolderListing>);

using Listing = std::map<std::wstring, EntryKind>;

// The whole listing of the folder, or one "<failed>" entry when it cannot be listed.
Listing List(std::wstring_view folder, std::wstring_view pattern) {
    auto listing = FolderListing::Open(folder, pattern);
    if (!listing)
        return {{L"<failed>", EntryKind::File}};
    Listing entries;
    for (const FolderEntry& entry : *listing)
        entries[std::wstring(entry.name)] = entry.kind;
    return entries;
}

// A downloads folder with two batch files, a folder whose name matches "*.bat", and
// other files.
class FolderListingTest : public ::testing::Test {
  protected:
    FolderListingTest() {
        WriteBytes(folder_ / L"host_game.bat", "a");
        WriteBytes(folder_ / L"join game.bat", "b");
        WriteBytes(folder_ / L"notes.txt", "c");
        test::MakeFolder(folder_ / L"folder.bat");
        test::MakeFolder(folder_ / L"empty");
    }
    TempFolder folder_;
    const Listing batches_{{L"host_game.bat", EntryKind::File},
                           {L"join game.bat", EntryKind::File},
                           {L"folder.bat", EntryKind::Folder}};
};

TEST_F(FolderListingTest, ListsTheMatchingEntriesWithTheirKind) {
    const std::wstring withSlash = folder_.Path();
    const std::wstring bare = withSlash.substr(0, withSlash.size() - 1);
    EXPECT_EQ(List(withSlash, L"*.bat"), batches_);
    EXPECT_EQ(List(bare, L"*.bat"), batches_);
    EXPECT_EQ(List(bare + L"/", L"*.bat"), batches_);
    EXPECT_EQ(List(bare, L"join*"), (Listing{{L"join game.bat", EntryKind::File}}));

    // An empty pattern lists everything, "." and ".." included.
    const Listing all = List(bare, L"");
    EXPECT_EQ(all.size(), 7u);
    EXPECT_EQ(all.at(L"notes.txt"), EntryKind::File);
    EXPECT_EQ(all.at(L"empty"), EntryKind::Folder);
    EXPECT_EQ(all.at(L".."), EntryKind::Folder);
}

TEST_F(FolderListingTest, AFolderWithoutAMatchIsAnEmptyListing) {
    auto listing = FolderListing::Open(folder_ / L"empty", L"*.bat");
    ASSERT_TRUE(listing.has_value());
    EXPECT_TRUE(listing->begin() == listing->end());
    EXPECT_EQ(List(folder_ / L"empty\\", L"*.bat"), Listing{});
}

TEST_F(FolderListingTest, AFolderThatCannotBeListedGivesNoListing) {
    for (const std::wstring& folder : {folder_ / L"missing", folder_ / L"missing\\deeper",
                                       folder_ / L"notes.txt", std::wstring(L"Q:\\nowhere")}) {
        SCOPED_TRACE(testing::PrintToString(folder));
        EXPECT_FALSE(FolderListing::Open(folder, L"*.bat").has_value());
    }
}

TEST_F(FolderListingTest, ListingsAreIndependentAndEachNameHoldsWhileItsEntryIsCurrent) {
    TempFolder other;
    WriteBytes(other / L"lurker_1.bat", "x");
    auto first = FolderListing::Open(folder_.Path(), L"*.bat");
    auto second = FolderListing::Open(other.Path(), L"*.bat");
    ASSERT_TRUE(first && second);

    Listing fromFirst, fromSecond;
    auto inSecond = second->begin();
    for (const FolderEntry& entry : *first) {
        // Stepping the other listing must not disturb this entry's name.
        const std::wstring before(entry.name);
        if (inSecond != second->end()) {
            fromSecond[std::wstring((*inSecond).name)] = (*inSecond).kind;
            ++inSecond;
        }
        EXPECT_EQ(entry.name, before);
        fromFirst[before] = entry.kind;
    }
    EXPECT_TRUE(inSecond == second->end());
    EXPECT_EQ(fromFirst, batches_);
    EXPECT_EQ(fromSecond, (Listing{{L"lurker_1.bat", EntryKind::File}}));

    // Walked to its end, a listing stays there.
    EXPECT_TRUE(first->begin() == first->end());
}

TEST(FolderListing, ListsAFolderWhosePathIsLongerThanMaxPath) {
    TempFolder folder;
    std::wstring deep = folder.Path();
    while (deep.size() < 300) {
        deep += std::wstring(40, L'd') + L"\\";
        ASSERT_TRUE(::CreateDirectoryW(LongPathForm(deep).c_str(), nullptr));
    }
    WriteBytes(LongPathForm(deep + L"host_long.bat"), "x");
    EXPECT_EQ(List(deep, L"*.bat"), (Listing{{L"host_long.bat", EntryKind::File}}));
    ::DeleteFileW(LongPathForm(deep + L"host_long.bat").c_str());
    while (deep.size() > folder.Path().size()) {
        ::RemoveDirectoryW(LongPathForm(deep).c_str());
        deep.resize(deep.size() - 41);
    }
}

}  // namespace
}  // namespace orvane
