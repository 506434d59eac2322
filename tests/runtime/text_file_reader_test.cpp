#include "runtime/text_file_reader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/file_services.h"
#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

using test::TempFolder;
using test::WriteBytes;
using Lines = std::vector<std::wstring>;

// Reads the way the batch analysis does: lines while AtEnd says more is left, each line
// put together from its pieces.
Lines ReadAllLines(const std::wstring& path) {
    auto reader = TextFileReader::Open(path);
    EXPECT_TRUE(reader) << "cannot open " << testing::PrintToString(path);
    Lines lines;
    for (int guard = 0; reader && !reader->AtEnd() && guard < 100000; ++guard) {
        std::wstring line;
        LinePiece piece;
        do {
            piece = reader->ReadPiece();
            line += piece.text;
        } while (piece.lineGoesOn);
        lines.push_back(line);
    }
    return lines;
}

// The pieces as they come: their lengths, with '+' after one whose line goes on.
std::string PieceShapes(const std::wstring& path) {
    auto reader = TextFileReader::Open(path);
    EXPECT_TRUE(reader);
    std::string shapes;
    for (int guard = 0; reader && !reader->AtEnd() && guard < 100000; ++guard) {
        const LinePiece piece = reader->ReadPiece();
        EXPECT_LE(piece.text.size(), kMaxPieceBytes);
        shapes += std::to_string(piece.text.size()) + (piece.lineGoesOn ? "+ " : " ");
    }
    return shapes;
}

// Opens the file the way another program would, sharing everything it can.
UniqueFile OpenElsewhere(const std::wstring& path) {
    return UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

struct LineCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

TEST(TextFileReader, SplitsLinesAtEveryKindOfLineEnd) {
    using namespace std::string_literals;
    const LineCase cases[] = {
        {"CR LF", "one\r\ntwo\r\nthree\r\n", {L"one", L"two", L"three"}},
        {"CR LF, last line unterminated", "one\r\ntwo\r\nthree", {L"one", L"two", L"three"}},
        {"LF only", "one\ntwo\nthree\n", {L"one", L"two", L"three"}},
        {"CR only", "one\rtwo\rthree\r", {L"one", L"two", L"three"}},
        {"CR only, last line unterminated", "one\rtwo\rthree", {L"one", L"two", L"three"}},
        {"CR CR LF is a line and an empty line", "one\r\r\ntwo", {L"one", L"", L"two"}},
        {"LF CR is two line ends", "one\n\rtwo", {L"one", L"", L"two"}},
        {"empty lines kept", "\n\none\n", {L"", L"", L"one"}},
        {"a lone CR", "\r", {L""}},
        {"empty file", "", {}},
        {"NUL ends a line", "ab\0cd\r\nef"s, {L"ab", L"cd", L"ef"}},
        {"NUL as the whole file", "\0"s, {L""}},
        {"blanks and tabs kept", " \ta b\t \r\n", {L" \ta b\t "}},
    };
    TempFolder folder;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder / L"lines.txt";
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllLines(path), c.lines);
    }
}

TEST(TextFileReader, LineEndsAndLongLinesAcrossTheBufferBoundary) {
    TempFolder folder;
    const std::wstring path = folder / L"long.txt";

    // A CR as the buffer's last byte, its LF as the next buffer's first (the platform is
    // asked for as much as a piece holds at a time).
    const std::string first(kMaxPieceBytes - 1, 'a');
    WriteBytes(path, first + "\r\nnext");
    EXPECT_EQ(ReadAllLines(path), (Lines{std::wstring(first.size(), L'a'), L"next"}));

    // A CR as the buffer's last byte followed by the next line's first character.
    WriteBytes(path, first + "\rxyz");
    EXPECT_EQ(ReadAllLines(path), (Lines{std::wstring(first.size(), L'a'), L"xyz"}));

    // A line much longer than the buffer is returned whole, and the reader is still in
    // step for the line after it.
    std::string longLine;
    for (int i = 0; i < 10000; ++i)
        longLine.push_back(static_cast<char>('a' + i % 26));
    WriteBytes(path, "short\n" + longLine + "\r\nafter\r\n");
    const Lines lines = ReadAllLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"short");
    EXPECT_EQ(lines[1], std::wstring(longLine.begin(), longLine.end()));
    EXPECT_EQ(lines[2], L"after");
}

// A line longer than the cap comes in pieces of the cap, each telling that the line goes on;
// the line ends that follow a full piece end its line as anywhere else.
TEST(TextFileReader, ALineLongerThanTheCapComesInPieces) {
    const std::size_t cap = kMaxPieceBytes;
    const std::string full(cap, 'a');
    const std::string capText = std::to_string(cap);
    const struct {
        const char* name;
        std::string bytes;
        std::string shapes;
    } cases[] = {
        {"exactly the cap, then CR LF", full + "\r\nnext", capText + " 4 "},
        {"exactly the cap, then a lone CR", full + "\rnext", capText + " 4 "},
        {"exactly the cap, then NUL", full + std::string(1, '\0') + "next", capText + " 4 "},
        {"exactly the cap at the end of the file", full, capText + " "},
        {"one byte over the cap", full + "b\r\n", capText + "+ 1 "},
        {"three caps and a bit, then a short line", full + full + full + "bcdef\nnext",
         capText + "+ " + capText + "+ " + capText + "+ 5 4 "},
        {"CR LF after the cap's last byte is one line end", full + "b\r\n\r\n", capText + "+ 1 0 "},
    };
    TempFolder folder;
    const std::wstring path = folder / L"pieces.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        EXPECT_EQ(PieceShapes(path), c.shapes);
    }
    // The pieces put together give the line back byte for byte.
    std::string mixed;
    for (std::size_t i = 0; i < 3 * cap + 17; ++i)
        mixed.push_back(static_cast<char>('a' + i % 26));
    WriteBytes(path, "short\r\n" + mixed + "\r\nafter");
    EXPECT_EQ(ReadAllLines(path),
              (Lines{L"short", std::wstring(mixed.begin(), mixed.end()), L"after"}));
}

TEST(TextFileReader, DecodesBytesWithTheAnsiCodePageAndKeepsAByteOrderMark) {
    TempFolder folder;
    const std::wstring path = folder / L"ansi.txt";
    // "Привет, мир" in Windows-1251, then a UTF-8 mark that is read as three characters.
    WriteBytes(path, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n\xEF\xBB\xBFnext");
    EXPECT_EQ(ReadAllLines(path), (Lines{L"Привет, мир", L"п»їnext"}));

    WriteBytes(path,
               "\xEF\xBB\xBF"
               "first\r\n");
    EXPECT_EQ(ReadAllLines(path), (Lines{L"п»їfirst"}));
}

TEST(TextFileReader, AtEndAndReadLineAtTheEndOfTheFile) {
    TempFolder folder;
    const std::wstring path = folder / L"end.txt";
    WriteBytes(path, "only\r");
    auto reader = TextFileReader::Open(path);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->AtEnd());
    EXPECT_FALSE(reader->AtEnd());  // asking does not consume anything
    EXPECT_EQ(reader->ReadPiece().text, L"only");
    EXPECT_TRUE(reader->AtEnd());
    EXPECT_EQ(reader->ReadPiece().text, L"");
    EXPECT_TRUE(reader->AtEnd());
}

TEST(TextFileReader, OpensExclusively) {
    TempFolder folder;
    const std::wstring path = folder / L"held.bat";
    WriteBytes(path, "line\r\n");

    {
        // Held by another program (a browser still writing, a scanner): cannot be opened.
        const UniqueFile other = OpenElsewhere(path);
        ASSERT_TRUE(other);
        EXPECT_FALSE(TextFileReader::Open(path));
    }

    {
        const auto reader = TextFileReader::Open(path);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(OpenElsewhere(path));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(TextFileReader::Open(path));  // not even a second time here
    }
    EXPECT_TRUE(OpenElsewhere(path));

    EXPECT_FALSE(TextFileReader::Open(folder / L"missing.bat"));
    EXPECT_FALSE(TextFileReader::Open(L""));
}

TEST(TextFileReader, ReadsAFileWhosePathIsLongerThanMaxPath) {
    TempFolder folder;
    std::wstring deep = folder.Path();
    while (deep.size() < 300) {
        deep += std::wstring(40, L'd') + L"\\";
        ASSERT_TRUE(::CreateDirectoryW(LongPathForm(deep).c_str(), nullptr));
    }
    const std::wstring path = deep + L"host_long.bat";
    ASSERT_GE(path.size(), static_cast<std::size_t>(MAX_PATH));
    WriteBytes(LongPathForm(path), "first\r\nsecond\r\n");
    EXPECT_EQ(ReadAllLines(path), (Lines{L"first", L"second"}));
    ::DeleteFileW(LongPathForm(path).c_str());
    while (deep.size() > folder.Path().size()) {
        ::RemoveDirectoryW(LongPathForm(deep).c_str());
        deep.resize(deep.size() - 41);
    }
}

TEST(TextFileReader, ReadersAreIndependentAndHoldTheirFileUntilTheyEnd) {
    TempFolder folder;
    const std::wstring a = folder / L"a.txt";
    const std::wstring b = folder / L"b.txt";
    WriteBytes(a, "a1\na2\na3\n");
    WriteBytes(b, "b1\nb2\n");
    {
        auto ra = TextFileReader::Open(a);
        std::optional<TextFileReader> rb = TextFileReader::Open(b);
        ASSERT_TRUE(ra && rb);
        EXPECT_EQ(ra->ReadPiece().text, L"a1");
        EXPECT_EQ(rb->ReadPiece().text, L"b1");
        EXPECT_EQ(ra->ReadPiece().text, L"a2");
        EXPECT_EQ(rb->ReadPiece().text, L"b2");

        // Moved elsewhere, a reader goes on where it was and still holds its file.
        std::optional<TextFileReader> moved = std::move(ra);
        ra.reset();
        EXPECT_FALSE(OpenElsewhere(a));
        EXPECT_EQ(moved->ReadPiece().text, L"a3");
        EXPECT_TRUE(moved->AtEnd());

        rb.reset();
        EXPECT_TRUE(OpenElsewhere(b));
        EXPECT_FALSE(OpenElsewhere(a));
    }
    EXPECT_TRUE(OpenElsewhere(a));
}

}  // namespace
}  // namespace orvane
