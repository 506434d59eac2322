/*
 * Checks that InstanceObjectName turns a program path into an object name within the session that
 * ignores letter case, including Cyrillic. Paths that differ in a folder, the drive or the share
 * must give different names. Every name must have the same length whatever the path's length, and
 * must contain no backslash after the session prefix.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

// The object is named within the session, with no "\" past that prefix and a fixed length
// whatever the path's.
void ExpectWellFormed(const std::wstring& name) {
    const std::wstring prefix = L"Local\\";
    // rfind with position 0 can only match at the start, so a result of 0 means the name begins
    // with the prefix. An ASSERT here returns from this helper alone.
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << testing::PrintToString(name);
    // The search starts past the prefix, so the backslash inside the prefix itself is allowed.
    EXPECT_EQ(name.find(L'\\', prefix.size()), std::wstring::npos);
    // A typical path gives the reference length, so every other name is compared with it.
    EXPECT_EQ(name.size(), InstanceObjectName(L"C:\\Games\\OrvanePvPLauncher.exe").size());
}

TEST(InstanceObjectName, OneNamePerProgramFileWhateverTheLetterCase) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"C:\\Games\\Tarn_pvp_coop\\OrvanePvPLauncher.exe",
         L"c:\\games\\TARN_PVP_COOP\\orvanepvplauncher.EXE", true},
        {L"D:\\Игры\\Загрузки\\OrvanePvPLauncher.exe", L"D:\\ИГРЫ\\ЗАГРУЗКИ\\ORVANEPVPLAUNCHER.EXE",
         true},
        {L"C:\\Games\\Tarn_pvp_coop\\OrvanePvPLauncher.exe",
         L"C:\\Games\\Tarn_pvp_coop2\\OrvanePvPLauncher.exe", false},
        {L"C:\\A\\OrvanePvPLauncher.exe", L"D:\\A\\OrvanePvPLauncher.exe", false},
        {L"\\\\server\\share\\OrvanePvPLauncher.exe", L"C:\\share\\OrvanePvPLauncher.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.a) + L" / " + c.b));
        const std::wstring a = InstanceObjectName(c.a);
        const std::wstring b = InstanceObjectName(c.b);
        ExpectWellFormed(a);
        ExpectWellFormed(b);
        // Equality of the two names must match whether the paths should count as one program file.
        EXPECT_EQ(a == b, c.same);
    }
    // A path of more than 32000 characters must still give a well-formed name of the reference
    // length.
    ExpectWellFormed(InstanceObjectName(L"C:\\" + std::wstring(32000, L'x') + L"\\L.exe"));
}

}  // namespace
}  // namespace orvane
