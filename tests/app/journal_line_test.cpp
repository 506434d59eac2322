// The journal's line for each outcome: one file, one line, whatever its name holds.
#include "app/journal_line.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

// The last field is the offset from UTC in minutes: 180 is written as +03:00, -570 as -09:30 and
// 345 as +05:45.
constexpr LocalTime kMoscow{2026, 12, 13, 14, 5, 9, 180};

// Each line holds four tab-separated fields: the time in ISO 8601, the file name, the source
// address or "unknown" when that is empty, and the outcome's text. The cases cover launches,
// refusals, an origin verdict that changes the closing words, a file held by another program, and
// names whose characters would split or reorder the line.
TEST(JournalLine, SaysWhenWhatFromWhereAndWhatBecameOfIt) {
    const std::wstring folder = L"D:\\Netplay\\mednafen_p1\\";
    const struct {
        const char* name;
        // As the expected lines show, the fields are the result, the emulator folder, the
        // executable, the file name, the source address and an optional origin verdict.
        DispatchOutcome outcome;
        std::wstring line;
    } cases[] = {
        {"launched",
         {DispatchResult::Launched, folder, L"mednafen_p1.exe", L"host_42.bat",
          L"lobby.example.org"},
         L"2026-12-13T14:05:09+03:00\thost_42.bat\tlobby.example.org\tзапущен в " + folder},
        {"launched, the download kept, no note",
         {DispatchResult::LaunchedDownloadKept, folder, L"mednafen_p1.exe", L"host_42.bat", L""},
         L"2026-12-13T14:05:09+03:00\thost_42.bat\tunknown\tзапущен в " + folder +
             L"; скачанный файл оставлен"},
        {"refused",
         {DispatchResult::ForeignOrigin, folder, L"mednafen_p1.exe", L"host_evil.bat",
          L"attacker.test"},
         L"2026-12-13T14:05:09+03:00\thost_evil.bat\tattacker.test\tотказано: файл не из лобби "
         L"(источник: attacker.test)"},
        {"launched on the player's word, no address recorded",
         {DispatchResult::Launched, folder, L"mednafen_p1.exe", L"host_42.bat", L"",
          OriginVerdict::Ask},
         L"2026-12-13T14:05:09+03:00\thost_42.bat\tunknown\tзапущен в " + folder +
             L"; адрес не записан браузером, запуск подтвердил игрок"},
        {"not started, the player did not confirm it",
         {DispatchResult::OriginNotConfirmed, folder, L"mednafen_p1.exe", L"host_42.bat", L"",
          OriginVerdict::Ask},
         L"2026-12-13T14:05:09+03:00\thost_42.bat\tunknown\tне запущен: адрес не записан "
         L"браузером, игрок не подтвердил запуск"},
        {"launched on a system that records no address",
         {DispatchResult::Launched, folder, L"mednafen_p1.exe", L"host_42.bat", L"",
          OriginVerdict::AddressNotRecorded},
         L"2026-12-13T14:05:09+03:00\thost_42.bat\tunknown\tзапущен в " + folder +
             L"; адрес не записан (Windows до 10)"},
        {"launched without a note",
         {DispatchResult::Launched, folder, L"mednafen_p1.exe", L"host_42.bat", L"",
          OriginVerdict::NoNote},
         L"2026-12-13T14:05:09+03:00\thost_42.bat\tunknown\tзапущен в " + folder +
             L"; без отметки браузера"},
        {"restricted zone, the lobby's own host",
         {DispatchResult::RestrictedZone, folder, L"mednafen_p1.exe", L"host_42.bat",
          L"lobby.example.org", OriginVerdict::Restricted},
         L"2026-12-13T14:05:09+03:00\thost_42.bat\tlobby.example.org\tотказано: источник в "
         L"зоне опасных сайтов Windows (источник: lobby.example.org)"},
        {"held",
         {DispatchResult::HeldByAnotherProgram, folder, L"", L"join_1.bat", L""},
         L"2026-12-13T14:05:09+03:00\tjoin_1.bat\tunknown\tзанят другой программой"},
        {"told, the message's line break kept in the line",
         {DispatchResult::ExecutableMissing, folder, L"emu.exe", L"host_1.bat", L""},
         L"2026-12-13T14:05:09+03:00\thost_1.bat\tunknown\tсообщение «Ошибка настроек»: Не "
         L"найден файл emu.exe в папке:\\u000A" +
             folder + L"\\u000AПроверьте настройки."},
        {"a name that would break the line or turn it around",
         {DispatchResult::Launched, folder, L"", L"host\r\n\t\x2028\x202E\x2066\x200F_x.bat", L""},
         L"2026-12-13T14:05:09+03:00\thost\\u000D\\u000A\\u0009\\u2028\\u202E\\u2066\\u200F_x."
         L"bat\tunknown\tзапущен в " +
             folder},
    };
    // SCOPED_TRACE puts the case name on any failure inside the loop, so a wrong line can be
    // traced to its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JournalLine(kMoscow, c.outcome, MessageFor(c.outcome)), c.line);
    }
}

// Every field is zero-padded to a fixed width. The offset always has a sign, so 0 gives +00:00,
// and the minutes are split into hours and minutes: -570 is 9 h 30 min west.
TEST(JournalLine, WritesTheTimeWithItsOffset) {
    EXPECT_EQ(Iso8601(kMoscow), L"2026-12-13T14:05:09+03:00");
    EXPECT_EQ(Iso8601({2027, 1, 2, 3, 4, 5, 0}), L"2027-01-02T03:04:05+00:00");
    EXPECT_EQ(Iso8601({2027, 7, 1, 23, 59, 59, -570}), L"2027-07-01T23:59:59-09:30");
    EXPECT_EQ(Iso8601({2027, 7, 1, 0, 0, 0, 345}), L"2027-07-01T00:00:00+05:45");
}

}  // namespace
}  // namespace orvane
