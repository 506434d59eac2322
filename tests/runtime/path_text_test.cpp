#include "runtime/path_text.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

TEST(JoinPath, PutsExactlyOneSeparatorBetweenFolderAndName) {
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"C:\\Users\\me\\Downloads\\", L"host.bat", L"C:\\Users\\me\\Downloads\\host.bat"},
        // A hand-edited folder without its final separator.
        {L"C:\\Users\\me\\Downloads", L"host.bat", L"C:\\Users\\me\\Downloads\\host.bat"},
        {L"D:/Downloads/", L"join.bat", L"D:/Downloads/join.bat"},
        {L"D:/Downloads", L"join.bat", L"D:/Downloads\\join.bat"},
        {L"\\\\server\\share", L"a.bat", L"\\\\server\\share\\a.bat"},
        {L"C:\\", L"*.bat", L"C:\\*.bat"},
        {L"", L"join.bat", L"join.bat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.folder) + L" + " + c.name));
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined);
    }
    EXPECT_EQ(WithFinalSeparator(L""), L"");
    EXPECT_EQ(WithFinalSeparator(L"C:\\Games"), L"C:\\Games\\");
    EXPECT_EQ(WithFinalSeparator(L"C:\\Games\\\\"), L"C:\\Games\\\\");
}

}  // namespace
}  // namespace orvane::test
