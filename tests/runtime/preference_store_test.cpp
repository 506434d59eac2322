#include "runtime/preference_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"

namespace orvane {

void PrintTo(PreferenceFileState state, std::ostream* out) {
    static constexpr const char* kNames[] = {"Read", "Missing", "Unreadable"};
    *out << kNames[static_cast<int>(state)];
}

void PrintTo(const Preference& preference, std::ostream* out) {
    *out << testing::PrintToString(preference.key) << " = "
         << testing::PrintToString(preference.value);
}

namespace {

using test::FolderEntries;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::string kMark = "\xEF\xBB\xBF";
const std::wstring kFallback = L"<fallback>";

// The file's value for the key, or kFallback when it has none.
std::wstring ValueOr(const PreferenceFile& file, std::wstring_view key) {
    return FindPreference(file.preferences, key).value_or(kFallback);
}

UniqueFile HoldOpen(const std::wstring& path, DWORD share) {
    return UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::wstring key;
    std::wstring expected;
};

std::vector<ReadCase> ReadCases() {
    const std::string longValue(1024 * 1024, 'x');
    return {
        {"plain", kMark + "\r\nDownloadsFolder = C:\\D\\\r\n", L"DownloadsFolder", L"C:\\D\\"},
        {"key in lower case", "downloadsfolder = C:\\D\\\r\n", L"DownloadsFolder", L"C:\\D\\"},
        {"only ASCII letters fold", "\xC3\x89t\xC3\xA9 = 1\r\n", L"\u00E9t\u00E9", kFallback},
        {"below a group header", "[Settings]\r\nCheckRom = 0\r\n", L"CheckRom", kFallback},
        {"above a group header", "CheckRom = 0\r\n[S]\r\nCheckRom = 1\r\n", L"CheckRom", L"0"},
        {"upper duplicate wins", "P1Folder = a\r\nP1Folder = b\r\n", L"P1Folder", L"a"},
        {"empty value is not missing", "P1Folder =\r\n", L"P1Folder", L""},
        {"outer blanks trimmed", "P2Folder = \t C:\\My Games\\ \t \r\n", L"P2Folder",
         L"C:\\My Games\\"},
        {"blanks around the key", "  CheckRom \t=0\r\n", L"CheckRom", L"0"},
        {"semicolon inside a value", "CheckRom = 0 ; off\r\n", L"CheckRom", L"0 ; off"},
        {"equals inside a value", "A = x=y\r\n", L"A", L"x=y"},
        {"commented-out key", "  ; CheckRom = 0\r\n", L"CheckRom", kFallback},
        {"line without equals", "A = 1\r\nB\r\nC = 3\r\n", L"B", L""},
        {"line after one without equals", "A = 1\r\nB\r\nC = 3\r\n", L"C", L"3"},
        {"key alone at the end", "A = 1\r\nB", L"B", L""},
        {"no mark: ISO 8859-1", "Folder = caf\xE9\r\n", L"Folder", L"caf\u00E9"},
        {"mark: UTF-8", kMark + "Folder = caf\xC3\xA9\r\n", L"Folder", L"caf\u00E9"},
        {"UTF-8 without mark is misread", "Folder = caf\xC3\xA9", L"Folder", L"caf\u00C3\u00A9"},
        {"invalid UTF-8 after the mark", kMark + "A = \xFF\r\n", L"A", L"\uFFFD"},
        {"LF line ends", "A = 1\nB = 2\n", L"B", L"2"},
        {"CR line ends", "A = 1\rB = 2\r", L"B", L"2"},
        {"blank and indented lines", "\r\n\r\n  \t A = 1\r\n\n\r\n\tB\t=\t2\r\n", L"B", L"2"},
        {"empty file", "", L"A", kFallback},
        {"mark alone", kMark, L"A", kFallback},
        {"one zero byte", std::string(1, '\0'), L"A", kFallback},
        {"megabyte line", "A = " + longValue + "\r\nB = 2", L"B", L"2"},
        {"megabyte value", "A = " + longValue + "\r\nB = 2", L"A",
         std::wstring(longValue.begin(), longValue.end())},
    };
}

TEST(PreferenceStore, ReadsValuesAndLeavesTheFileUntouched) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::wstring file = folder / L"config.ini";
        WriteBytes(file, c.bytes);

        const PreferenceFile read = ReadPreferenceFile(file);
        ASSERT_EQ(read.state, PreferenceFileState::Read);
        EXPECT_EQ(ValueOr(read, c.key), c.expected);
        EXPECT_EQ(ReadBytes(file), c.bytes);
    }
}

// Only the key lines above the first group header count, in the file's order, each with
// every blank around its key and value gone.
TEST(PreferenceStore, ReadsTheKeyLinesAboveTheFirstGroup) {
    TempFolder folder;
    const std::wstring file = folder / L"config.ini";
    WriteBytes(file, kMark + "; note\r\n b\t= 2 \r\nA\r\n=x\r\nb = 3\r\n [G] \r\nC = 4\r\n");
    const std::vector<Preference> expected = {{L"b", L"2"}, {L"A", L""}, {L"", L"x"}, {L"b", L"3"}};
    EXPECT_EQ(ReadPreferenceFile(file).preferences, expected);
}

TEST(PreferenceStore, MissingFileIsNotOpenedNorCreated) {
    TempFolder folder;
    for (const wchar_t* name : {L"config.ini", L"missing\\config.ini"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const std::wstring file = folder / name;
        const PreferenceFile read = ReadPreferenceFile(file);
        EXPECT_EQ(read.state, PreferenceFileState::Missing);
        EXPECT_TRUE(read.preferences.empty());
        EXPECT_TRUE(FolderEntries(folder.Path()).empty());
    }
}

// Something stands under the name but cannot be read: it is not taken for a missing file,
// which the caller would create over it.
TEST(PreferenceStore, UnreadableFileIsToldApartFromAMissingOne) {
    TempFolder folder;
    const std::wstring file = folder / L"config.ini";

    test::MakeFolder(file);
    EXPECT_EQ(ReadPreferenceFile(file).state, PreferenceFileState::Unreadable);
    ::RemoveDirectoryW(file.c_str());

    // Far larger than any settings file; sparse, so it costs no disk space.
    UniqueFile big(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(big);
    LARGE_INTEGER size{};
    size.QuadPart = 257LL * 1024 * 1024;
    ASSERT_TRUE(::SetFilePointerEx(big.get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(big.get()));
    big.reset();
    const PreferenceFile read = ReadPreferenceFile(file);
    EXPECT_EQ(read.state, PreferenceFileState::Unreadable);
    EXPECT_TRUE(read.preferences.empty());
}

// A virus scanner or sync client holds config.ini as the program starts: the read waits
// for it for about two seconds, and a file held longer is reported unreadable, not missing.
TEST(PreferenceStore, FileHeldWhileOpeningIsWaitedFor) {
    struct Case {
        const char* name;
        DWORD share;     // the holder's share mode
        bool lockWhole;  // the holder also locks every byte
        DWORD holdMs;
        PreferenceFileState expected;
    };
    constexpr PreferenceFileState kRead = PreferenceFileState::Read;
    const Case cases[] = {
        {"no sharing, 100 ms", 0, false, 100, kRead},
        {"no sharing, 800 ms", 0, false, 800, kRead},
        {"no sharing, 1500 ms", 0, false, 1500, kRead},
        {"a writer that lets others read", FILE_SHARE_READ, false, 300, kRead},
        // Windows refuses reads of locked bytes with a lock violation; Wine reads them.
        {"locked bytes, 300 ms", FILE_SHARE_READ | FILE_SHARE_WRITE, true, 300, kRead},
        {"no sharing, 5 s", 0, false, 5000, PreferenceFileState::Unreadable},
    };
    const std::string text = kMark + "\r\nP1Folder = D:\\p1\\\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::wstring file = folder / L"config.ini";
        WriteBytes(file, text);
        UniqueFile holder(::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, c.share,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
        if (c.lockWhole) {
            ASSERT_TRUE(::LockFile(holder.get(), 0, 0, MAXDWORD, 0));
        }
        std::atomic<bool> released{false};
        std::thread scanner([&] {
            ::Sleep(c.holdMs);
            released = true;
            holder.reset();  // closing the handle also drops its locks
        });

        const PreferenceFile read = ReadPreferenceFile(file);
        const bool heldThroughout = !released;
        EXPECT_EQ(read.state, c.expected);
        if (c.expected == PreferenceFileState::Unreadable) {
            EXPECT_TRUE(heldThroughout) << "gave up only because the holder let go";
        }
        EXPECT_EQ(ValueOr(read, L"P1Folder"), read.state == kRead ? L"D:\\p1\\" : kFallback);
        scanner.join();
        EXPECT_EQ(ReadBytes(file), text);
    }
}

struct WriteCase {
    const char* name;
    std::vector<Preference> preferences;
    std::string expected;
};

TEST(PreferenceStore, WritesNewFilesByteForByte) {
    const std::vector<WriteCase> cases = {
        {"nothing", {}, kMark + "\r\n"},
        {"empty value keeps the blank",
         {{L"A", L"1"}, {L"B", L""}},
         kMark + "\r\nA = 1\r\nB = \r\n"},
        {"in the order given, keys as given",
         {{L"b", L"1"}, {L"A", L"2"}},
         kMark + "\r\nb = 1\r\nA = 2\r\n"},
        {"UTF-8 values",
         {{L"DownloadsFolder", L"C:\\Users\\\u041F\u0451\u0442\u0440\\Downloads\\"}},
         kMark +
             "\r\nDownloadsFolder = C:\\Users\\\xD0\x9F\xD1\x91\xD1\x82\xD1\x80\\Downloads\\\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::wstring file = folder / L"config.ini";
        ASSERT_TRUE(WritePreferenceFile(file, c.preferences));
        EXPECT_EQ(ReadBytes(file), c.expected);
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"config.ini"});
    }
}

TEST(PreferenceStore, WritingReplacesEverythingTheOldFileHeld) {
    TempFolder folder;
    const std::wstring file = folder / L"config.ini";
    WriteBytes(file, kMark + "\r\n; note\r\nExtra = 1\r\nA = old\r\n[Group]\r\nB = 2\r\n");

    ASSERT_TRUE(WritePreferenceFile(file, {{L"A", L"new"}}));

    EXPECT_EQ(ReadBytes(file), kMark + "\r\nA = new\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"config.ini"});
}

TEST(PreferenceStore, ReadOnlyFileIsReadButNeverWritten) {
    TempFolder folder;
    const std::wstring file = folder / L"config.ini";
    const std::string old = kMark + "\r\nA = 1\r\n";
    WriteBytes(file, old);
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(ValueOr(ReadPreferenceFile(file), L"A"), L"1");
    EXPECT_FALSE(WritePreferenceFile(file, {{L"A", L"2"}}));

    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"config.ini"});
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(PreferenceStore, WritingInAMissingFolderFails) {
    TempFolder folder;
    EXPECT_FALSE(WritePreferenceFile(folder / L"missing\\config.ini", {{L"A", L"1"}}));
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

// Another program keeps the file open for good: the save cannot complete, and the old text
// must survive whole, with no replacement file left over.
TEST(PreferenceStore, FileHeldByAnotherProgramKeepsItsOldText) {
    const DWORD shareModes[] = {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE};
    for (const DWORD share : shareModes) {
        SCOPED_TRACE(share);
        TempFolder folder;
        const std::wstring file = folder / L"config.ini";
        const std::string old = kMark + "\r\nA = 1\r\n";
        WriteBytes(file, old);
        UniqueFile holder = HoldOpen(file, share);
        ASSERT_TRUE(holder);

        EXPECT_FALSE(WritePreferenceFile(file, {{L"A", L"2"}}))
            << "a save that did not happen must not count as one";

        holder.reset();
        EXPECT_EQ(ReadBytes(file), old);
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"config.ini"});
    }
}

// A virus scanner holds the file for a moment: the save waits for it and then goes through.
TEST(PreferenceStore, SaveGoesThroughOnceAScannerLetsGo) {
    TempFolder folder;
    const std::wstring file = folder / L"config.ini";
    WriteBytes(file, kMark + "\r\nA = 1\r\n");

    UniqueFile holder = HoldOpen(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(holder);
    std::thread scanner([&holder] {
        ::Sleep(40);
        holder.reset();
    });
    EXPECT_TRUE(WritePreferenceFile(file, {{L"A", L"2"}}));
    scanner.join();

    EXPECT_EQ(ReadBytes(file), kMark + "\r\nA = 2\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"config.ini"});
}

// A process of the stand-in program, started suspended so that it stays alive until it is
// ended; or ended at once. An ended one keeps its handle until the object goes, so that its
// id, which Wine may give to the next new process as soon as it is free, still names it.
class ChildProcess {
  public:
    explicit ChildProcess(bool keepRunning) {
        std::wstring commandLine = L"\"" + test::StandInExe() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                              CREATE_SUSPENDED, nullptr, nullptr, &startup, &started)) {
            return;
        }
        ::CloseHandle(started.hThread);
        process_.reset(started.hProcess);
        id_ = started.dwProcessId;
        if (!keepRunning)
            End();
    }
    ~ChildProcess() { End(); }
    DWORD Id() const { return id_; }

  private:
    void End() {
        if (!process_)
            return;
        ::TerminateProcess(process_.get(), 0);
        ::WaitForSingleObject(process_.get(), 10000);
    }
    UniqueKernelHandle process_;
    DWORD id_ = 0;
};

std::wstring IdText(DWORD id) {
    return std::to_wstring(id);
}

// A save that was cut short (the program killed between creating and moving its
// replacement file) leaves that file behind; the next save clears such files away, and only
// those: nothing of another program, nothing of a launcher still running.
TEST(PreferenceStore, SaveRemovesReplacementFilesLeftByEndedRuns) {
    ChildProcess running(true);
    ChildProcess ended(false);
    ASSERT_NE(running.Id(), 0u);
    ASSERT_NE(ended.Id(), 0u);
    const std::wstring self = IdText(::GetCurrentProcessId());
    const std::wstring gone = IdText(ended.Id());

    struct Case {
        std::wstring name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {L"config.ini." + gone + L"-0.tmp", true},
        {L"config.ini." + gone + L"-17.tmp", true},
        {L"config.ini.4294967292-3.tmp", true},     // an id no process has
        {L"config.ini." + self + L"-1.tmp", true},  // this process saves nothing meanwhile
        {L"config.ini." + IdText(running.Id()) + L"-0.tmp", false},
        {L"config.ini.tmp", false},
        {L"config.ini.abc-1.tmp", false},
        {L"config.ini.12-.tmp", false},
        {L"config.ini.-1.tmp", false},
        {L"config.ini.12-3-4.tmp", false},
        {L"config.ini.12-3.tmp.bak", false},
        {L"config.ini.12-3.tmpx", false},
        {L"config.ini.4294967296-0.tmp", false},  // too large for a process id
        {L"config.ini12-3.tmp", false},
        {L"xconfig.ini.12-3.tmp", false},
        {L"other.ini." + gone + L"-0.tmp", false},
    };
    TempFolder folder;
    const std::wstring file = folder / L"config.ini";
    WriteBytes(file, kMark + "\r\nA = 1\r\n");
    for (const Case& c : cases)
        WriteBytes(folder / c.name, "left over");
    const std::wstring folderNamedLikeOne = L"config.ini." + gone + L"-5.tmp";
    test::MakeFolder(folder / folderNamedLikeOne);

    EXPECT_TRUE(WritePreferenceFile(file, {{L"A", L"2"}}));

    EXPECT_EQ(ReadBytes(file), kMark + "\r\nA = 2\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(test::FileExists(folder / c.name), !c.removed);
    }
    EXPECT_NE(::GetFileAttributesW((folder / folderNamedLikeOne).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace orvane
