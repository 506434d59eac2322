/*
 * Checks three path helpers against fixed cases: WithTrailingBackslash, which adds a backslash
 * unless the text already ends in a separator; ProgramFolderOf, which keeps a program name up to
 * its last separator; and IsExistingFolder, which is true only for a directory on disk.
 */
#include "settings/path_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

// A path already ending in a backslash or a slash is left alone, so a doubled backslash stays
// doubled. A path ending in anything else, including the empty string, gains one backslash.
TEST(PathHelpers, WithTrailingBackslashAddsExactlyOne) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"", L"\\"},
        {L"C:", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"C:\\Games", L"C:\\Games\\"},
        {L"C:\\Games\\", L"C:\\Games\\"},
        {L"C:\\Games\\\\", L"C:\\Games\\\\"},
        {L"C:/Games/", L"C:/Games/"},
        {L"C:/Games", L"C:/Games\\"},
    };
    for (const Case& c : cases) {
        // The input is printed on failure because all cases share this one expectation line.
        EXPECT_EQ(WithTrailingBackslash(c.path), c.expected) << testing::PrintToString(c.path);
    }
}

TEST(PathHelpers, ProgramFolderIsTheNameUpToItsLastSeparator) {
    struct Case {
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:\\Games\\Launcher\\launcher.exe", L"C:\\Games\\Launcher\\"},
        {L"C:/Games/launcher.exe", L"C:/Games/"},
        {L"C:\\Games/sub\\launcher.exe", L"C:\\Games/sub\\"},
        {L"\"C:\\Games\\launcher.exe\"", L"C:\\Games\\"},
        {L"C:\\Games\\a|b\\launcher.exe", L"C:\\Games\\"},
        {L"launcher.exe", L""},
        {L"\"launcher.exe", L""},
        {L"", L""},
        {L"\\\\server\\share\\launcher.exe", L"\\\\server\\share\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramFolderOf(c.name), c.expected) << testing::PrintToString(c.name);
    }
}

TEST(PathHelpers, IsExistingFolderOnlyForFolders) {
    test::TempFolder folder;
    test::MakeFolder(folder / L"Sub");
    test::WriteBytes(folder / L"file.txt", "x");
    // TempFolder paths end in a backslash; dropping it shows the check accepts both spellings.
    std::wstring withoutBackslash = folder.Path();
    withoutBackslash.pop_back();

    EXPECT_TRUE(IsExistingFolder(folder.Path()));
    EXPECT_TRUE(IsExistingFolder(withoutBackslash));
    EXPECT_TRUE(IsExistingFolder(folder / L"Sub"));
    // A plain file, a missing path and the empty string are all refused.
    EXPECT_FALSE(IsExistingFolder(folder / L"file.txt"));
    EXPECT_FALSE(IsExistingFolder(folder / L"missing"));
    EXPECT_FALSE(IsExistingFolder(L""));
}

}  // namespace
}  // namespace orvane
