#include "lobby/batch_analysis.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "lobby/role_tokens.h"
#include "runtime/text_file_reader.h"
#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

// What the file at the path names, read as the dispatch reads it.
BatchFacts FactsOf(const std::wstring& path) {
    std::optional<TextFileReader> reader = TextFileReader::Open(path);
    return reader ? ReadBatchFacts(*reader) : BatchFacts{};
}
std::wstring ExecutableFromBatch(const std::wstring& path) {
    return FactsOf(path).executable;
}
std::wstring RomFromBatch(const std::wstring& path) {
    return FactsOf(path).rom;
}

using test::TempFolder;
using test::WriteBytes;

TEST(SlotFromFileName, RoleTokensAnywhereInTheNameInAnyCase) {
    constexpr std::optional<EmulatorCopy> p1 = EmulatorCopy::P1;
    constexpr std::optional<EmulatorCopy> p2 = EmulatorCopy::P2;
    constexpr std::optional<EmulatorCopy> none;
    const struct {
        const wchar_t* name;
        std::optional<EmulatorCopy> slot;
    } cases[] = {
        {L"host_x.bat", p1},        {L"ghost.bat", p1},     {L"LURKER_10.bat", p1},
        {L"HoSt.BAT", p1},          {L"Join_x.bat", p2},    {L"rejoin.bat", p2},
        {L"LURKER_2 (1).bat", p2},  {L"join_host.bat", p1},  // the first player's tokens win
        {L"lurker_2_host.bat", p1}, {L"lobby.bat", none},   {L"lurker_3.bat", none},
        {L"lurker1.bat", none},     {L"хост join.bat", p2}, {L"", none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlotFromFileName(c.name), c.slot) << testing::PrintToString(c.name);
    }
}

TEST(RoleTokens, EveryTokenIsFoundInItsOwnNameAndTheRuleLinesShowThemAll) {
    for (const RoleToken& row : kRoleTokens) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.token)));
        // Written in lower case, so that the lower-cased name can hold it.
        std::wstring upper(row.token);
        for (wchar_t& c : upper)
            c = static_cast<wchar_t>(std::towupper(c));
        EXPECT_EQ(SlotFromFileName(L"x_" + upper + L"_y.bat"), row.copy);
        EXPECT_NE(upper, row.token);
    }
    EXPECT_EQ(RoleTokenRuleLines(),
              L"\u2022 host / lurker_1 \u2192 mednafen_p1\n"
              L"\u2022 join / lurker_2 \u2192 mednafen_p2\n");
}

TEST(ExecutableFromLine, TheNameBeforeTheFirstLowerCaseExe) {
    const struct {
        const wchar_t* line;
        const wchar_t* executable;
    } cases[] = {
        {L"mednafen_p2.exe -connect -netplay.host 1.2.3.4 games\\rom.cue", L"mednafen_p2.exe"},
        {L"  mednafen_p1.exe -connect x", L"mednafen_p1.exe"},
        {L"mednafen_p1.exe    -CONNECT", L"mednafen_p1.exe"},  // the option in any case
        {L"Mednafen_P1.exe -connect", L"Mednafen_P1.exe"},     // the name as written
        {L"MEDNAFEN_P1.EXE -CONNECT x", L""},                  // ".exe" only in upper case
        {L"MEDNAFEN.EXE -connect tool.exe", L"MEDNAFEN.EXE -connect tool.exe"},
        {L"\"mednafen_p1.exe\" -connect", L"\"mednafen_p1.exe"},
        {L"\tmednafen_p1.exe -connect", L"\tmednafen_p1.exe"},  // only blanks are trimmed
        {L"start mednafen_p1.exe -connect", L"start mednafen_p1.exe"},
        {L"sub\\emu.exe -connect", L"sub\\emu.exe"},
        {L"echo run mednafen_p1.exe now", L""},  // no "-connect"
        {L"mednafen_p1 -connect", L""},          // no ".exe"
        {L"a.exe b.exe -connect", L"a.exe"},     // the first ".exe" only
        {L".exe -connect", L".exe"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExecutableFromLine(c.line), c.executable) << testing::PrintToString(c.line);
    }
}

TEST(RomFromLine, TheNameAfterTheFirstGamesFolder) {
    const struct {
        const wchar_t* line;
        const wchar_t* rom;
    } cases[] = {
        {L"mednafen_p2.exe -connect games\\ROMFILE.cue", L"ROMFILE.cue"},
        {L"x games\\\"ROMFILE\" y", L"ROMFILE"},
        {L"x \"games\\ROMFILE\" y", L"ROMFILE"},
        {L"x games\\sub\\ROMFILE y", L"sub\\ROMFILE"},
        {L"x \"games\\My Game.cue\"", L"My"},
        {L"x GAMES\\Rom.Bin", L"Rom.Bin"},  // the folder in any case, the name as written
        {L"x games\\a\tb", L"a"},
        {L"rem games\\commented", L"commented"},
        {L"x games\\", L""},
        {L"x games\\ y", L""},
        {L"x games\\\"\"", L""},
        {L"x games\\\" y", L""},
        {L"x games\\ games\\second", L""},  // only the first "games\" counts
        {L"x games/rom", L""},
        {L"x mygames\\rom", L"rom"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RomFromLine(c.line), c.rom) << testing::PrintToString(c.line);
    }
}

// The two readers over whole files: which line qualifies, how the reader splits lines,
// and that the file is released afterwards.
TEST(BatchAnalysis, ReadsTheExecutableAndTheRomFromTheFile) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        const wchar_t* executable;
        const wchar_t* rom;
    } cases[] = {
        {"one line", "mednafen_p2.exe -connect -netplay.password x games\\ROMFILE.cue\r\n",
         L"mednafen_p2.exe", L"ROMFILE.cue"},
        {"usual lobby file",
         "@echo off\r\nchcp 65001 >nul\r\necho Starting mednafen_p1.exe...\r\n"
         "  mednafen_p1.exe -connect -netplay.host \"h\" \"games\\Game (E).cue\"\r\nexit\r\n",
         L"mednafen_p1.exe", L"Game"},
        {"rom on a comment line before the executable line",
         "rem games\\first.cue\nmednafen_p1.exe -connect games\\second.cue\n", L"mednafen_p1.exe",
         L"first.cue"},
        {"first games reference without a name",
         "echo games\\\r\nmednafen_p1.exe -connect games\\ROMFILE\r\n", L"mednafen_p1.exe",
         L"ROMFILE"},
        {"upper-case line passed over for a later one",
         "MEDNAFEN_P1.EXE -CONNECT\r\nmednafen_p1.exe -connect\r\n", L"mednafen_p1.exe", L""},
        {"only an upper-case executable line", "MEDNAFEN_P1.EXE -CONNECT games\\r\r\n", L"", L"r"},
        {"byte-order mark on the executable line",
         "\xEF\xBB\xBFmednafen_p1.exe -connect games\\R\r\n", L"п»їmednafen_p1.exe", L"R"},
        {"byte-order mark on the line before",
         "\xEF\xBB\xBF@echo off\r\nmednafen_p1.exe -connect games\\R\r\n", L"mednafen_p1.exe",
         L"R"},
        {"CR-only line ends", "@echo off\rmednafen_p2.exe -connect games\\R\r", L"mednafen_p2.exe",
         L"R"},
        {"NUL ends a line", "junk\0mednafen_p2.exe -connect games\\R"s, L"mednafen_p2.exe", L"R"},
        {"Cyrillic ANSI text", "\xE8\xE3\xF0\xE0.exe -connect games\\\xF0\xEE\xEC.cue\r\n",
         L"игра.exe", L"ром.cue"},
        {"no qualifying line", "@echo off\r\necho hello.exe\r\n", L"", L""},
        {"empty file", "", L"", L""},
        {"binary bytes", "\x01\xFF\xFE\x80\x00\x90\x0D\x0A\x7F"s, L"", L""},
    };
    TempFolder folder;
    const std::wstring path = folder / L"host_x.bat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.text);
        EXPECT_EQ(ExecutableFromBatch(path), c.executable);
        EXPECT_EQ(RomFromBatch(path), c.rom);
        // Closed again: another program can have it exclusively.
        UniqueFile again(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(again);
    }
}

TEST(BatchAnalysis, FindsNothingInAFileItCannotOpen) {
    TempFolder folder;
    const std::wstring path = folder / L"join_x.bat";
    WriteBytes(path, "mednafen_p2.exe -connect games\\R\r\n");
    {
        // A browser or a scanner still holds the fresh download.
        UniqueFile browser(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(browser);
        EXPECT_EQ(ExecutableFromBatch(path), L"");
        EXPECT_EQ(RomFromBatch(path), L"");
    }
    EXPECT_EQ(ExecutableFromBatch(path), L"mednafen_p2.exe");

    EXPECT_EQ(ExecutableFromBatch(folder / L"missing.bat"), L"");
    EXPECT_EQ(RomFromBatch(folder / L"missing.bat"), L"");
    EXPECT_EQ(ExecutableFromBatch(folder.Path()), L"");  // a folder
}

TEST(BatchAnalysis, StopsAtTheFirstQualifyingLineOfALargeFile) {
    TempFolder folder;
    const std::wstring path = folder / L"host_big.bat";
    // The wanted lines first, then 5 MB without a line end.
    std::string text = "mednafen_p1.exe -connect games\\R\r\n";
    text.append(5 * 1024 * 1024, 'x');
    WriteBytes(path, text);
    EXPECT_EQ(ExecutableFromBatch(path), L"mednafen_p1.exe");
    EXPECT_EQ(RomFromBatch(path), L"R");

    // The same huge line in front: read through, nothing found, nothing crashes.
    WriteBytes(path, std::string(5 * 1024 * 1024, 'x'));
    EXPECT_EQ(ExecutableFromBatch(path), L"");
    EXPECT_EQ(RomFromBatch(path), L"");
}

// A line longer than the reader's piece is read in pieces: tokens cut by a piece boundary
// are found, blanks before the name are trimmed across pieces, and the rules give what they
// give on the whole line.
TEST(BatchAnalysis, TokensCutByAPieceBoundaryAreFound) {
    const std::size_t cap = kMaxPieceBytes;
    struct Case {
        std::string name;
        std::string text;
        std::wstring executable;
        std::wstring rom;
    };
    std::vector<Case> cases;
    for (std::size_t cut = 1; cut <= 8; ++cut) {
        const std::string at = " cut " + std::to_string(cut);
        // The token starts `cut` characters before the first piece ends.
        cases.push_back(
            {".exe" + at, std::string(cap - cut - 3, ' ') + "emu.exe -connect", L"emu.exe", L""});
        const std::string head = "emu.exe ";
        cases.push_back({"-connect" + at,
                         head + std::string(cap - cut - head.size(), 'x') + "-connect games\\R",
                         L"emu.exe", L"R"});
        const std::string gamesHead = "emu.exe -connect ";
        cases.push_back(
            {"games\\" + at,
             gamesHead + std::string(cap - cut - gamesHead.size(), 'x') + "games\\\"R O\"",
             L"emu.exe", L"R"});
    }
    // Only spaces in the first piece: the name starts in the second.
    cases.push_back({"blanks over a whole piece", std::string(cap + 5, ' ') + "emu.exe -connect",
                     L"emu.exe", L""});
    // A ROM name that runs over the boundary.
    cases.push_back({"ROM name over the boundary",
                     "emu.exe -connect " + std::string(cap - 30, 'x') + " games\\" +
                         std::string(40, 'r') + " next",
                     L"emu.exe", std::wstring(40, L'r')});
    TempFolder folder;
    const std::wstring path = folder / L"host_cut.bat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.text + "\r\nlater.exe -connect games\\later\r\n");
        EXPECT_EQ(ExecutableFromBatch(path), c.executable);
        EXPECT_EQ(RomFromBatch(path), c.rom.empty() ? L"later" : c.rom);
    }
}

// Names far longer than any path: kept only as far as needed to stay longer than any path,
// and the line they are on still comes first. Files past the largest lobby file are not read.
TEST(BatchAnalysis, NamesLongerThanAnyPathAreKeptCutAndHugeFilesAreNotRead) {
    const std::size_t mib = 1024 * 1024;
    TempFolder folder;
    const std::wstring path = folder / L"host_long.bat";

    WriteBytes(path, std::string(10 * mib, 'a') + ".exe -connect games\\R\r\n" +
                         "mednafen_p1.exe -connect games\\S\r\n");
    EXPECT_EQ(ExecutableFromBatch(path), std::wstring(kMaxKeptName, L'a'));
    EXPECT_EQ(RomFromBatch(path), L"R");

    WriteBytes(path, "mednafen_p1.exe -connect games\\" + std::string(3 * mib, 'r') + "\r\n");
    EXPECT_EQ(ExecutableFromBatch(path), L"mednafen_p1.exe");
    EXPECT_EQ(RomFromBatch(path), std::wstring(kMaxKeptName, L'r'));

    // A file larger than any lobby file is not read at all; one byte less still is.
    const std::string line = "mednafen_p1.exe -connect games\\R\r\n";
    WriteBytes(path, line + std::string(kMaxLobbyFileBytes - line.size(), 'x'));
    EXPECT_EQ(ExecutableFromBatch(path), L"mednafen_p1.exe");
    EXPECT_EQ(RomFromBatch(path), L"R");
    WriteBytes(path, line + std::string(kMaxLobbyFileBytes - line.size() + 1, 'x'));
    EXPECT_EQ(ExecutableFromBatch(path), L"");
    EXPECT_EQ(RomFromBatch(path), L"");

    // A name of exactly the longest path is kept whole.
    const std::string longest(kLongestPath - 4, 'b');
    WriteBytes(path, longest + ".exe -connect\r\n");
    EXPECT_EQ(ExecutableFromBatch(path), std::wstring(longest.begin(), longest.end()) + L".exe");
}

}  // namespace
}  // namespace orvane
