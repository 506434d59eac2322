#include "runtime/zone_identifier.h"

#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/wine_windows_version.h"

namespace orvane {

void PrintTo(const NoteOfDownload& note, std::ostream* out) {
    constexpr const char* kStates[] = {"Missing", "Held", "Read", "Unreadable"};
    const auto text = [](const std::optional<std::wstring>& value) {
        return value ? testing::PrintToString(value->size() > 80 ? value->substr(0, 80) + L"…"
                                                                 : *value)
                     : std::string("none");
    };
    const RecordedOrigin& r = note.recorded;
    *out << kStates[static_cast<int>(note.state)] << " zone "
         << (r.zoneId ? std::to_string(*r.zoneId) : "none") << " host " << text(r.hostUrl)
         << " referrer " << text(r.referrerUrl);
}

namespace test {
namespace {

// Text as a note in UTF-16 LE holds it, its byte-order mark included.
std::string Utf16Note(std::wstring_view text) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

NoteOfDownload Read(std::optional<long long> zone, const wchar_t* host,
                    const wchar_t* referrer = nullptr) {
    NoteOfDownload note{NoteState::Read, {zone, std::nullopt, std::nullopt}};
    if (host)
        note.recorded.hostUrl = host;
    if (referrer)
        note.recorded.referrerUrl = referrer;
    return note;
}

const NoteOfDownload kUnreadable{NoteState::Unreadable, {}};

// The note's bytes fed whole, and fed a byte at a time (a byte-order mark, a UTF-16 unit or a
// line's end split between two reads), give the same record.
TEST(ZoneNoteParser, ReadsTheFirstZoneTransferSectionInEveryEncoding) {
    const std::string atTheBound =
        "HostUrl=https://a.test/?" + std::string(kMostZoneLineUnits - 24, 'x');
    const std::wstring wideAtTheBound(atTheBound.begin(), atTheBound.end());
    const struct {
        const char* name;
        std::string bytes;
        NoteOfDownload note;
    } cases[] = {
        {"as a browser writes it",
         "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://lobby.test/p\r\n"
         "HostUrl=https://files.test/host.bat\r\n",
         Read(3, L"https://files.test/host.bat", L"https://lobby.test/p")},
        {"UTF-16 with its byte-order mark",
         Utf16Note(L"[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://evil.test/ло.bat\r\n"),
         Read(3, L"https://evil.test/ло.bat")},
        {"UTF-16, a character beyond the first plane",
         Utf16Note(L"[ZoneTransfer]\r\nHostUrl=https://a.test/\xD83D\xDE00\r\n"),
         Read(std::nullopt, L"https://a.test/\xD83D\xDE00")},
        {"UTF-8 with its byte-order mark, LF ends, no last end",
         "\xEF\xBB\xBF[ZoneTransfer]\nZoneId=3\nReferrerUrl=https://\xD0\xBB\xD0\xBE.test/",
         Read(3, nullptr, L"https://ло.test/")},
        {"the ANSI code page", "[ZoneTransfer]\r\nReferrerUrl=https://\xEB\xEE.test/\r\n",
         Read(std::nullopt, nullptr, L"https://ло.test/")},
        {"names in any letter case, blanks around them and the values",
         "[ zonetransfer ]\r\n  ZONEID = 3 \r\n\thosturl\t=\thttps://a.test/ \r\n",
         Read(3, L"https://a.test/")},
        {"a second [ZoneTransfer] section is ignored",
         "[ZoneTransfer]\r\nZoneId=3\r\n[Other]\r\nHostUrl=https://other.test/\r\n"
         "[ZoneTransfer]\r\nZoneId=0\r\nHostUrl=https://evil.test/\r\n",
         Read(3, nullptr)},
        {"keys before the section, and the first of each key",
         "HostUrl=https://before.test/\r\n[ZoneTransfer]\r\nHostUrl=https://a.test/\r\n"
         "HostUrl=https://evil.test/\r\n",
         Read(std::nullopt, L"https://a.test/")},
        {"a zone that is no number", "[ZoneTransfer]\r\nZoneId=three\r\nHostUrl=about:internet\r\n",
         Read(std::nullopt, L"about:internet")},
        {"empty", "", Read(std::nullopt, nullptr)},
        {"only a byte-order mark", "\xFF\xFE", Read(std::nullopt, nullptr)},
        {"a line of the greatest length", "[ZoneTransfer]\r\n" + atTheBound + "\r\n",
         Read(std::nullopt, wideAtTheBound.substr(8).c_str())},
        {"a UTF-16 line is bounded in units, not bytes",
         Utf16Note(L"[ZoneTransfer]\r\n" + wideAtTheBound),
         Read(std::nullopt, wideAtTheBound.substr(8).c_str())},
        {"a line one past the bound",
         "[ZoneTransfer]\r\n" + atTheBound + "y\r\nHostUrl=https://b.test/\r\n", kUnreadable},
        {"a line of 70,000 characters",
         "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://lobby.test:" + std::string(70000, '1') +
             "@evil.test/x.bat\r\n",
         kUnreadable},
        {"a long line in another section",
         "[Other]\r\n" + std::string(70000, 'x') + "\r\n[ZoneTransfer]\r\nZoneId=3\r\n",
         kUnreadable},
        {"UTF-8 after its byte-order mark that is not UTF-8",
         "\xEF\xBB\xBF[ZoneTransfer]\r\nHostUrl=https://\xEB\xEE.test/\r\n", kUnreadable},
        {"UTF-16 without its byte-order mark",
         Utf16Note(L"[ZoneTransfer]\r\nHostUrl=https://evil.test/\r\n").substr(2), kUnreadable},
        {"UTF-16 with an unpaired surrogate",
         Utf16Note(L"[ZoneTransfer]\r\nHostUrl=https://a.test/\xD83D\r\n"), kUnreadable},
        {"UTF-16 with half a unit at its end", Utf16Note(L"[ZoneTransfer]\r\n") + "A", kUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneNoteParser whole;
        whole.Feed(c.bytes);
        EXPECT_EQ(whole.End(), c.note);
        ZoneNoteParser byteByByte;
        for (const char byte : c.bytes)
            byteByByte.Feed(std::string_view(&byte, 1));
        EXPECT_EQ(byteByByte.End(), c.note);
    }
}

TEST(ZoneNoteParser, ANoteLargerThanTheBoundIsUnreadable) {
    const std::string lineEnds(kMostZoneBytes, '\n');
    ZoneNoteParser atTheBound;
    EXPECT_TRUE(atTheBound.Feed(lineEnds));
    EXPECT_EQ(atTheBound.End(), Read(std::nullopt, nullptr));

    ZoneNoteParser pastIt;
    EXPECT_TRUE(pastIt.Feed(lineEnds));
    EXPECT_FALSE(pastIt.Feed("\n"));
    EXPECT_EQ(pastIt.End(), kUnreadable);
}

// Under Wine the note is a file named "<download>:Zone.Identifier" beside the download; on
// NTFS the same name opens the download's stream of that name.
class ZoneIdentifierTest : public ::testing::Test {
  protected:
    ZoneIdentifierTest() { WriteBytes(download_, "@echo off\r\n"); }
    void WriteNote(std::string_view bytes) { WriteBytes(note_, bytes); }

    TempFolder folder_;
    const std::wstring download_ = folder_ / L"host_match.bat";
    const std::wstring note_ = download_ + L":Zone.Identifier";
};

TEST_F(ZoneIdentifierTest, ReadsTheNoteBesideTheDownload) {
    EXPECT_EQ(ReadZoneIdentifier(download_), (NoteOfDownload{NoteState::Missing, {}}));
    WriteNote(Utf16Note(L"[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://evil.test/\r\n"));
    EXPECT_EQ(ReadZoneIdentifier(download_), Read(3, L"https://evil.test/"));
}

// A browser still writing its note holds it: waited for, not taken as no note.
TEST_F(ZoneIdentifierTest, ANoteBeingWrittenIsHeld) {
    WriteNote("[ZoneTransfer]\r\n");
    UniqueFile browser(::CreateFileW(note_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(browser);
    EXPECT_EQ(ReadZoneIdentifier(download_).state, NoteState::Held);
}

// Wine's drives keep no named streams: a note there is a file beside the download, and no
// browser running under Wine waits for one to be written into a stream.
TEST_F(ZoneIdentifierTest, WinesDrivesKeepNoNamedStreams) {
    if (!UnderWine())
        GTEST_SKIP() << "a Windows volume's answer depends on its file system";
    EXPECT_FALSE(VolumeKeepsNotes(folder_.Path()));
    EXPECT_FALSE(VolumeKeepsNotes(download_));
    EXPECT_FALSE(VolumeKeepsNotes(folder_ / L"missing\\"));
}

PROCESS_MEMORY_COUNTERS MemoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    EXPECT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)));
    return counters;
}

// Memory that keeps the working set at the highest it has been (a test before may have raised
// the peak far above it), so that whatever comes on top of it makes a new peak.
class PeakBallast {
  public:
    PeakBallast() {
        const PROCESS_MEMORY_COUNTERS now = MemoryCounters();
        bytes_ = now.PeakWorkingSetSize - std::min(now.WorkingSetSize, now.PeakWorkingSetSize) +
                 1024 * 1024;
        memory_ = static_cast<char*>(
            ::VirtualAlloc(nullptr, bytes_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        EXPECT_NE(memory_, nullptr);
        for (std::size_t i = 0; memory_ && i < bytes_; i += 4096)
            memory_[i] = 1;
    }
    ~PeakBallast() {
        if (memory_)
            ::VirtualFree(memory_, 0, MEM_RELEASE);
    }
    PeakBallast(const PeakBallast&) = delete;
    PeakBallast& operator=(const PeakBallast&) = delete;

  private:
    std::size_t bytes_ = 0;
    char* memory_ = nullptr;
};

// Only what the note says is kept, not its lines: 8 MiB of line ends raise the peak working
// set by less than 1 MiB.
TEST_F(ZoneIdentifierTest, ReadingALargeNoteKeepsNoneOfItsLines) {
    const std::string head = "[ZoneTransfer]\r\nZoneId=3\r\n";
    const std::string tail = "HostUrl=https://a.test/\r\n";
    {
        UniqueFile file(::CreateFileW(note_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        const std::string lineEnds(64 * 1024, '\n');
        std::size_t left = kMostZoneBytes - head.size() - tail.size();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &written,
                                nullptr));
        while (left > 0) {
            const DWORD part = static_cast<DWORD>(std::min(left, lineEnds.size()));
            ASSERT_TRUE(::WriteFile(file.get(), lineEnds.data(), part, &written, nullptr));
            left -= part;
        }
        ASSERT_TRUE(::WriteFile(file.get(), tail.data(), static_cast<DWORD>(tail.size()), &written,
                                nullptr));
    }
    const PeakBallast ballast;
    const PROCESS_MEMORY_COUNTERS before = MemoryCounters();
    ASSERT_GT(before.WorkingSetSize, 0u);
    ASSERT_GE(before.WorkingSetSize + 64 * 1024, before.PeakWorkingSetSize)
        << "the working set is not at its peak: a rise in the read could hide under it";
    const NoteOfDownload note = ReadZoneIdentifier(download_);
    const PROCESS_MEMORY_COUNTERS after = MemoryCounters();

    EXPECT_EQ(note, Read(3, L"https://a.test/"));
    EXPECT_LT(after.PeakWorkingSetSize, before.WorkingSetSize + 1024 * 1024)
        << "peak " << after.PeakWorkingSetSize << ", before the read " << before.WorkingSetSize;
}

}  // namespace
}  // namespace test
}  // namespace orvane
