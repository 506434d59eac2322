#include "runtime/folder_change_watch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane::test {
namespace {

// The platform may deliver a notification a moment after the change, and may signal one
// change more than once: a watch is waited on until it reports the change, and then until
// it has settled.
bool ReportsAChange(FolderChangeWatch& watch, const std::wstring& folder) {
    return WaitUntil([&] { return watch.MayHaveChanged(folder); }, 3000);
}
bool Settles(FolderChangeWatch& watch, const std::wstring& folder) {
    if (!WaitUntil([&] { return !watch.MayHaveChanged(folder); }, 3000))
        return false;
    ::Sleep(300);
    return !watch.MayHaveChanged(folder);
}

class FolderChangeWatchTest : public ::testing::Test {
  protected:
    FolderChangeWatchTest() {
        MakeFolder(folder_);
        WriteBytes(folder_ + L"old.bat", "@echo off\r\n");
    }

    TempFolder root_;
    const std::wstring folder_ = root_ / L"Downloads\\";
    FolderChangeWatch watch_;
};

TEST_F(FolderChangeWatchTest, AnUntouchedFolderIsUnchangedTickAfterTick) {
    watch_.Arm(folder_);
    ASSERT_TRUE(watch_.Armed());
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_FALSE(watch_.MayHaveChanged(folder_)) << tick;
        ::Sleep(50);
    }
    // Reading a file, or holding it open and letting go, changes nothing the watch sees.
    EXPECT_EQ(ReadBytes(folder_ + L"old.bat"), "@echo off\r\n");
    {
        UniqueFile held(::CreateFileW((folder_ + L"old.bat").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        ::Sleep(100);
    }
    EXPECT_TRUE(Settles(watch_, folder_));
}

TEST_F(FolderChangeWatchTest, EveryChangeToTheFolderIsReportedOnceItHappens) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring& folder)> change;
    };
    const Case cases[] = {
        {"a file created", [](const std::wstring& f) { WriteBytes(f + L"new.bat", "x"); }},
        {"an empty file created", [](const std::wstring& f) { WriteBytes(f + L"empty.bat", ""); }},
        {"a file renamed",
         [](const std::wstring& f) {
             ASSERT_TRUE(::MoveFileW((f + L"old.bat").c_str(), (f + L"renamed.bat").c_str()));
             ASSERT_TRUE(::MoveFileW((f + L"renamed.bat").c_str(), (f + L"old.bat").c_str()));
         }},
        {"a file deleted and made again",
         [](const std::wstring& f) {
             ASSERT_TRUE(::DeleteFileW((f + L"old.bat").c_str()));
             WriteBytes(f + L"old.bat", "@echo off\r\n");
         }},
        {"a file written over",
         [](const std::wstring& f) { WriteBytes(f + L"old.bat", "longer\r\n"); }},
        {"a folder made", [](const std::wstring& f) { MakeFolder(f + L"sub\\"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch_.Arm(folder_);
        ASSERT_TRUE(Settles(watch_, folder_));
        c.change(folder_);
        EXPECT_TRUE(ReportsAChange(watch_, folder_));
        // Re-armed by the answer: quiet again until the next change.
        EXPECT_TRUE(Settles(watch_, folder_));
        EXPECT_TRUE(watch_.Armed());
    }
}

TEST_F(FolderChangeWatchTest, AFolderThatLeavesOrIsReplacedIsReportedUntilItIsBack) {
    const std::wstring away = root_ / L"away\\";
    watch_.Arm(folder_);

    // Renamed away: the watch would follow it, the path names nothing.
    ASSERT_TRUE(::MoveFileW(folder_.c_str(), away.c_str()));
    EXPECT_TRUE(watch_.MayHaveChanged(folder_));
    EXPECT_FALSE(watch_.Armed());
    EXPECT_TRUE(watch_.MayHaveChanged(folder_));
    // Back again: reported once more, then watched as before.
    ASSERT_TRUE(::MoveFileW(away.c_str(), folder_.c_str()));
    EXPECT_TRUE(watch_.MayHaveChanged(folder_));
    EXPECT_TRUE(watch_.Armed());
    EXPECT_TRUE(Settles(watch_, folder_));

    // Another folder put in its place while the first is away, with the same content.
    ASSERT_TRUE(::MoveFileW(folder_.c_str(), away.c_str()));
    MakeFolder(folder_);
    EXPECT_TRUE(watch_.MayHaveChanged(folder_));
    EXPECT_TRUE(Settles(watch_, folder_));
    WriteBytes(folder_ + L"new.bat", "x");
    EXPECT_TRUE(ReportsAChange(watch_, folder_));

    // Deleted and made again: the watch does not keep watching the deleted one.
    RemoveTree(folder_);
    EXPECT_TRUE(watch_.MayHaveChanged(folder_));
    EXPECT_TRUE(WaitUntil([&] {
        MakeFolder(folder_);
        return ::GetFileAttributesW(folder_.c_str()) != INVALID_FILE_ATTRIBUTES;
    }));
    WriteBytes(folder_ + L"again.bat", "x");
    EXPECT_TRUE(ReportsAChange(watch_, folder_));
}

TEST_F(FolderChangeWatchTest, AnotherFolderOrADisarmedWatchIsAlwaysReported) {
    const std::wstring other = root_ / L"Other\\";
    MakeFolder(other);
    watch_.Arm(folder_);
    ASSERT_TRUE(Settles(watch_, folder_));
    EXPECT_TRUE(watch_.MayHaveChanged(other));  // and now watches the other one
    EXPECT_TRUE(Settles(watch_, other));
    EXPECT_TRUE(watch_.MayHaveChanged(folder_));

    watch_.Disarm();
    EXPECT_FALSE(watch_.Armed());
    EXPECT_TRUE(watch_.MayHaveChanged(folder_));
    EXPECT_TRUE(Settles(watch_, folder_));

    // A folder that does not exist cannot be watched.
    const std::wstring missing = root_ / L"missing\\";
    watch_.Arm(missing);
    EXPECT_FALSE(watch_.Armed());
    EXPECT_TRUE(watch_.MayHaveChanged(missing));
    EXPECT_TRUE(watch_.MayHaveChanged(missing));
}

TEST(FolderChangeWatch, NetworkFoldersAreNeverWatched) {
    EXPECT_TRUE(IsOnNetworkDrive(L"\\\\server\\share\\Downloads\\"));
    EXPECT_TRUE(IsOnNetworkDrive(L"\\\\?\\UNC\\server\\share\\Downloads"));
    EXPECT_FALSE(IsOnNetworkDrive(L"C:\\Users\\player\\Downloads\\"));
    EXPECT_FALSE(IsOnNetworkDrive(L"\\\\?\\C:\\Users\\player\\Downloads"));
    EXPECT_FALSE(IsOnNetworkDrive(L"Downloads"));

    FolderChangeWatch watch;
    const std::wstring share = L"\\\\server\\share\\Downloads\\";
    watch.Arm(share);
    EXPECT_FALSE(watch.Armed());
    EXPECT_TRUE(watch.MayHaveChanged(share));
    EXPECT_TRUE(watch.MayHaveChanged(share));
}

TEST(FolderStamp, TellsFoldersApartAndNamesOnlyFolders) {
    TempFolder root;
    MakeFolder(root / L"a\\");
    MakeFolder(root / L"b\\");
    WriteBytes(root / L"file.bat", "x");
    const auto a = ReadFolderStamp(root / L"a\\");
    const auto aWithoutSeparator = ReadFolderStamp(root / L"a");
    const auto b = ReadFolderStamp(root / L"b\\");
    ASSERT_TRUE(a && aWithoutSeparator && b);
    EXPECT_EQ(*a, *aWithoutSeparator);
    EXPECT_NE(*a, *b);
    EXPECT_FALSE(ReadFolderStamp(root / L"file.bat"));
    EXPECT_FALSE(ReadFolderStamp(root / L"missing\\"));
    EXPECT_FALSE(ReadFolderStamp(L""));
}

}  // namespace
}  // namespace orvane::test
