#include "runtime/folder_stamp.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane::test {
namespace {

TEST(IsOnNetworkDrive, TellsSharesAndNetworkDrivesFromLocalFolders) {
    EXPECT_TRUE(IsOnNetworkDrive(L"\\\\server\\share\\Downloads\\"));
    EXPECT_TRUE(IsOnNetworkDrive(L"\\\\?\\UNC\\server\\share\\Downloads"));
    EXPECT_FALSE(IsOnNetworkDrive(L"C:\\Users\\player\\Downloads\\"));
    EXPECT_FALSE(IsOnNetworkDrive(L"\\\\?\\C:\\Users\\player\\Downloads"));
    EXPECT_FALSE(IsOnNetworkDrive(L"Downloads"));
    // A drive letter is what the platform says its root is.
    std::wstring asked;
    const auto remote = [&asked](const wchar_t* root) {
        asked = root;
        return static_cast<UINT>(DRIVE_REMOTE);
    };
    EXPECT_TRUE(IsOnNetworkDrive(L"N:\\Downloads\\", remote));
    EXPECT_EQ(asked, L"N:\\");
    EXPECT_TRUE(IsOnNetworkDrive(L"\\\\?\\N:\\Downloads", remote));
    EXPECT_FALSE(IsOnNetworkDrive(L"N:\\Downloads\\",
                                  [](const wchar_t*) { return static_cast<UINT>(DRIVE_FIXED); }));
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

// The watcher trusts a folder's names while the path names the same folder, and takes a new
// write time for a sign that names came or went.
TEST(FolderStamp, KeepsItsFolderWhereverItGoesAndItsWriteTimeFollowsTheNames) {
    TempFolder root;
    MakeFolder(root / L"a\\");
    const auto made = ReadFolderStamp(root / L"a\\");
    ASSERT_TRUE(made);
    WriteBytes(root / L"a\\host.bat", "x");
    const auto added = ReadFolderStamp(root / L"a\\");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->SameFolderAs(*made));
    EXPECT_NE(added->lastWritten, made->lastWritten);
    // Written to, a file leaves the folder's time alone.
    WriteBytes(root / L"a\\host.bat", "longer");
    EXPECT_EQ(ReadFolderStamp(root / L"a\\")->lastWritten, added->lastWritten);

    ASSERT_TRUE(::MoveFileW((root / L"a").c_str(), (root / L"b").c_str()));
    const auto moved = ReadFolderStamp(root / L"b\\");
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->SameFolderAs(*made));
    MakeFolder(root / L"a\\");
    EXPECT_FALSE(ReadFolderStamp(root / L"a\\")->SameFolderAs(*made));
}

}  // namespace
}  // namespace orvane::test
