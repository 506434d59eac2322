#include "runtime/zone_identifier.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane::test {
namespace {

// Under Wine the note is a file named "<download>:Zone.Identifier" beside the download; on
// NTFS the same name opens the download's stream of that name.
class ZoneIdentifierTest : public ::testing::Test {
  protected:
    ZoneIdentifierTest() { WriteBytes(download_, "@echo off\r\n"); }
    void WriteNote(std::string_view bytes) { WriteBytes(download_ + L":Zone.Identifier", bytes); }

    TempFolder folder_;
    const std::wstring download_ = folder_ / L"host_match.bat";
};

TEST_F(ZoneIdentifierTest, GivesTheNotesLinesDecodedAndNoneWhenThereIsNoNote) {
    EXPECT_EQ(ReadZoneIdentifier(download_).access, FileAccess::Missing);

    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"as Windows writes it",
         "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://a.test/\r\n",
         {L"[ZoneTransfer]", L"ZoneId=3", L"HostUrl=https://a.test/"}},
        {"UTF-8 with a byte-order mark, LF ends, no last end",
         "\xEF\xBB\xBF[ZoneTransfer]\nReferrerUrl=https://\xD0\xBB\xD0\xBE.test/",
         {L"[ZoneTransfer]", L"ReferrerUrl=https://ло.test/"}},
        {"the ANSI code page",
         "[ZoneTransfer]\r\nReferrerUrl=https://\xEB\xEE.test/\r\n",
         {L"[ZoneTransfer]", L"ReferrerUrl=https://ло.test/"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNote(c.bytes);
        const ZoneNote note = ReadZoneIdentifier(download_);
        EXPECT_EQ(note.access, FileAccess::Done);
        EXPECT_EQ(note.lines, c.lines);
    }
}

// A line far longer than any kept is read past: what follows it is still read.
TEST_F(ZoneIdentifierTest, ALongLineIsCutAndTheLinesAfterItAreRead) {
    const std::string longLine = "ReferrerUrl=https://a.test/?" + std::string(300 * 1024, 'x');
    WriteNote("[ZoneTransfer]\r\n" + longLine + "\r\nHostUrl=https://b.test/\r\n");
    const ZoneNote note = ReadZoneIdentifier(download_);
    ASSERT_EQ(note.lines.size(), 3u);
    EXPECT_EQ(note.lines[1].size(), kMostZoneLineBytes);
    EXPECT_EQ(note.lines[2], L"HostUrl=https://b.test/");
}

// A browser still writing its note holds it: waited for, not taken as no note.
TEST_F(ZoneIdentifierTest, ANoteBeingWrittenIsHeld) {
    WriteNote("[ZoneTransfer]\r\n");
    UniqueFile browser(::CreateFileW((download_ + L":Zone.Identifier").c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    ASSERT_TRUE(browser);
    EXPECT_EQ(ReadZoneIdentifier(download_).access, FileAccess::Held);
}

}  // namespace
}  // namespace orvane::test
