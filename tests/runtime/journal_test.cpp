#include "runtime/journal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_fixtures.h"

namespace orvane::test {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

TEST(Journal, AddsLinesInUtf8WithAByteOrderMarkAndCrlf) {
    TempFolder folder;
    const std::wstring path = folder / L"launcher.log";
    Journal journal(path);
    journal.Add(L"первая\tstroke");
    // Another launcher from the same folder adds to the same file.
    Journal(path).Add(L"second");
    journal.Add(L"third");
    EXPECT_EQ(ReadBytes(path), std::string(kBom) +
                                   "\xD0\xBF\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB0\xD1\x8F\tstroke\r\n"
                                   "second\r\nthird\r\n");
}

// Above its bound the journal is set aside as "<name>.1" (one old file kept) and a new one
// begins; when it cannot be set aside, it is not written again rather than grow.
TEST(Journal, BeginsAnewAboveItsBoundAndStopsWhenItCannot) {
    TempFolder folder;
    const std::wstring path = folder / L"launcher.log";
    const std::string full = std::string(kBom) + std::string(Journal::kMostBytes, 'x') + "\r\n";
    WriteBytes(path, full);
    WriteBytes(path + L".1", "the oldest\r\n");
    Journal journal(path);
    journal.Add(L"after the bound");
    EXPECT_EQ(ReadBytes(path + L".1"), full);
    EXPECT_EQ(ReadBytes(path), std::string(kBom) + "after the bound\r\n");

    WriteBytes(path, full);
    ::DeleteFileW((path + L".1").c_str());
    MakeFolder(path + L".1\\");  // in the way of the rename
    Journal blocked(path);
    blocked.Add(L"cannot be set aside");
    ::RemoveDirectoryW((path + L".1").c_str());
    blocked.Add(L"nor later in this run");
    EXPECT_EQ(ReadBytes(path), full);

    // A journal that cannot be written at all costs nothing.
    Journal nowhere(folder / L"no such folder\\launcher.log");
    nowhere.Add(L"lost");
    EXPECT_FALSE(FileExists(folder / L"no such folder\\launcher.log"));
}

}  // namespace
}  // namespace orvane::test
