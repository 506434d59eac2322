#include "lobby/batch_dispatch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/batch_analysis.h"
#include "runtime/file_services.h"
#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"
#include "settings/settings.h"
#include "tests/support/file_fixtures.h"

namespace orvane {

// Outcomes by name in a failure.
void PrintTo(DispatchResult result, std::ostream* out) {
    constexpr const char* kNames[] = {
        "Launched",          "LaunchedDownloadKept", "NoExecutableLine",   "ExecutableMissing",
        "NoRomName",         "RomMissing",           "PathTooLongToStart", "CopyFailed",
        "StartRefused",      "HeldByAnotherProgram", "ForeignOrigin",      "PercentNameInPlace",
        "Unreadable",        "ChangedUnderItsName",  "ClosedBeforeLaunch", "RestrictedZone",
        "OriginNotConfirmed"};
    *out << kNames[static_cast<int>(result)];
}

void PrintTo(const DispatchOutcome& outcome, std::ostream* out) {
    PrintTo(outcome.result, out);
    *out << " " << testing::PrintToString(outcome.emulatorFolder) << " "
         << testing::PrintToString(outcome.executable) << " "
         << testing::PrintToString(outcome.fileName) << " "
         << testing::PrintToString(outcome.originHost);
}

namespace {

using test::FileExists;
using test::InstallStandIn;
using test::MakeFolder;
using test::ReadBytes;
using test::StandInRecord;
using test::TempFolder;
using test::WaitUntil;
using test::WriteBytes;

constexpr char kHostBatch[] =
    "@echo off\r\nmednafen_p1.exe -connect -netplay.host \"127.0.0.1\" games\\rom.cue\r\n";
constexpr char kJoinBatch[] =
    "@echo off\r\nmednafen_p2.exe -connect -netplay.host \"127.0.0.1\" games\\rom.cue\r\n";

// A downloads folder and the two emulator folders, each with the stand-in program under
// its emulator's name and a ROM in games\, wired into the settings.
class BatchDispatch : public testing::Test {
  public:
    void SetUp() override { Prepare(); }

    void Prepare() {
        MakeFolder(downloads_);
        for (const std::wstring& folder : {p1_, p2_})
            MakeFolder(folder + L"games");
        InstallStandIn(p1_ + L"mednafen_p1.exe");
        InstallStandIn(p2_ + L"mednafen_p2.exe");
        WriteBytes(p1_ + L"games\\rom.cue", "FILE rom.bin BINARY\r\n");
        WriteBytes(p2_ + L"games\\rom.cue", "FILE rom.bin BINARY\r\n");
        settings_.DownloadsFolder = downloads_;
        settings_.P1Folder = p1_;
        settings_.P2Folder = p2_;
        settings_.CheckRom = 1;
    }

    // A lobby file's way without its waits: looked at as it is, and launched at once when it
    // passes.
    DispatchOutcome Dispatch(const std::wstring& fileName,
                             const CopyStarter& start = StartCopyHidden) {
        const FileLook look = Look(fileName);
        if (look.result != LookResult::Checked)
            return look.outcome;
        return LaunchLobbyFile(settings_, look, {}, start).outcome;
    }
    DispatchResult DispatchedAs(const std::wstring& fileName) { return Dispatch(fileName).result; }
    FileLook Look(const std::wstring& fileName) {
        const EmulatorCopy copy = *SlotFromFileName(fileName);
        return LookAtLobbyFile(BasisOf(settings_.DownloadsFolder, settings_, copy), fileName, copy);
    }

    // The stand-in's record once the started batch file has run it: its command line and
    // its working folder.
    static std::string WaitForRecord(const std::wstring& exe) {
        WaitUntil([&] { return StandInRecord(exe).find("\n\n") != std::string::npos; });
        return StandInRecord(exe);
    }

    static std::string WorkingFolderLine(const std::wstring& folder) {
        std::wstring bare = folder;
        if (!bare.empty() && bare.back() == L'\\')
            bare.pop_back();
        std::string line = "\n";
        line += ToUtf8(bare);
        line += "\n\n";
        return line;
    }

    Settings settings_;
    TempFolder root_;
    const std::wstring downloads_ = root_ / L"Downloads\\";
    const std::wstring p1_ = root_ / L"mednafen_p1\\";
    const std::wstring p2_ = root_ / L"mednafen_p2\\";
};

TEST_F(BatchDispatch, CopiesTheFileIntoItsEmulatorFolderAndStartsItThere) {
    const struct {
        const wchar_t* name;
        const char* text;
        bool toP1;
    } cases[] = {
        {L"host_x.bat", kHostBatch, true},
        {L"Lurker_1 game.bat", kHostBatch, true},
        {L"join_x.bat", kJoinBatch, false},
        {L"LURKER_2.bat", kJoinBatch, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        const std::wstring folder = c.toP1 ? p1_ : p2_;
        const std::wstring exe = folder + (c.toP1 ? L"mednafen_p1.exe" : L"mednafen_p2.exe");
        const std::wstring other = (c.toP1 ? p2_ : p1_) + std::wstring(c.name);
        ::DeleteFileW((exe + L".record.txt").c_str());
        WriteBytes(downloads_ + c.name, c.text);

        EXPECT_EQ(Dispatch(c.name),
                  (DispatchOutcome{DispatchResult::Launched, folder,
                                   c.toP1 ? L"mednafen_p1.exe" : L"mednafen_p2.exe", c.name, L"",
                                   OriginVerdict::NoNote}));
        EXPECT_FALSE(FileExists(downloads_ + c.name));
        EXPECT_EQ(ReadBytes(folder + c.name), c.text);
        EXPECT_FALSE(FileExists(other));

        // cmd.exe ran the copy in the emulator folder, and the copy ran the emulator.
        const std::string record = WaitForRecord(exe);
        EXPECT_NE(record.find("-connect -netplay.host \"127.0.0.1\" games\\rom.cue"),
                  std::string::npos)
            << record;
        EXPECT_NE(record.find(WorkingFolderLine(folder)), std::string::npos) << record;
    }
}

// Every failed check ends with its own outcome, naming what it found; the download is kept
// and nothing copied.
TEST_F(BatchDispatch, AFailedCheckEndsWithItsOutcomeAndKeepsTheDownload) {
    struct Case {
        const char* name;
        std::string text;
        void (*prepare)(BatchDispatch&);
        DispatchResult result;
        std::wstring executable;
    };
    const Case cases[] = {
        {"no executable line", "@echo off\r\necho mednafen_p1.exe\r\n", nullptr,
         DispatchResult::NoExecutableLine, L""},
        {"executable line only in upper case", "MEDNAFEN_P1.EXE -CONNECT games\\rom.cue\r\n",
         nullptr, DispatchResult::NoExecutableLine, L""},
        {"executable missing", "mednafen_x.exe -connect games\\rom.cue\r\n", nullptr,
         DispatchResult::ExecutableMissing, L"mednafen_x.exe"},
        {"executable of zero bytes", kHostBatch,
         [](BatchDispatch& t) { WriteBytes(t.p1_ + L"mednafen_p1.exe", ""); },
         DispatchResult::ExecutableMissing, L"mednafen_p1.exe"},
        {"a folder named like the executable", "emu.exe -connect games\\rom.cue\r\n",
         [](BatchDispatch& t) { MakeFolder(t.p1_ + L"emu.exe"); },
         DispatchResult::ExecutableMissing, L"emu.exe"},
        {"executable name as written, quote included",
         "\"mednafen_p1.exe\" -connect games\\rom.cue\r\n", nullptr,
         DispatchResult::ExecutableMissing, L"\"mednafen_p1.exe"},
        {"byte-order mark before the executable",
         "\xEF\xBB\xBFmednafen_p1.exe -connect games\\rom.cue\r\n", nullptr,
         DispatchResult::ExecutableMissing, L"п»їmednafen_p1.exe"},
        {"executable checked before the ROM", "mednafen_x.exe -connect games\\none.cue\r\n",
         nullptr, DispatchResult::ExecutableMissing, L"mednafen_x.exe"},
        {"no ROM reference", "mednafen_p1.exe -connect\r\n", nullptr, DispatchResult::NoRomName,
         L"mednafen_p1.exe"},
        {"ROM missing", "mednafen_p1.exe -connect games\\none.cue\r\n", nullptr,
         DispatchResult::RomMissing, L"mednafen_p1.exe"},
        {"ROM of zero bytes", kHostBatch,
         [](BatchDispatch& t) { WriteBytes(t.p1_ + L"games\\rom.cue", ""); },
         DispatchResult::RomMissing, L"mednafen_p1.exe"},
        {"ROM name a wildcard", "mednafen_p1.exe -connect games\\*\r\n", nullptr,
         DispatchResult::RomMissing, L"mednafen_p1.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();  // a fresh executable and ROM for each case
        const std::wstring name = L"host_check.bat";
        WriteBytes(downloads_ + name, c.text);
        if (c.prepare)
            c.prepare(*this);

        EXPECT_EQ(Dispatch(name),
                  (DispatchOutcome{c.result, p1_, c.executable, name, L"", std::nullopt}));
        EXPECT_EQ(ReadBytes(downloads_ + name), c.text);
        EXPECT_FALSE(FileExists(p1_ + name));
    }
}

// A download another program holds is looked at again, not judged: an open that failed says
// nothing about what the file holds. One still being written (empty, or refused to this
// program) waits too, unless it is to be judged as it is.
TEST_F(BatchDispatch, AHeldOrUnfinishedDownloadIsNoVerdict) {
    const std::wstring name = L"host_held.bat";
    const std::wstring path = downloads_ + name;
    WriteBytes(path, kHostBatch);
    const struct {
        const char* name;
        DWORD access;
        DWORD share;
    } holders[] = {
        {"a scanner that lets others read", GENERIC_READ, FILE_SHARE_READ},
        {"a browser still writing", GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"a program that keeps it to itself", GENERIC_READ, 0},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        UniqueFile held(::CreateFileW(path.c_str(), holder.access, holder.share, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(Look(name).result, LookResult::Held);
    }
    EXPECT_EQ(Look(name).result, LookResult::Checked);
    EXPECT_EQ(ReadBytes(path), kHostBatch);
    EXPECT_FALSE(FileExists(p1_ + name));

    WriteBytes(path, "");
    EXPECT_EQ(Look(name).result, LookResult::Empty);
    ::DeleteFileW(path.c_str());
    EXPECT_EQ(Look(name).result, LookResult::Gone);
}

// Between its check and its launch a file may be taken away, held, replaced by another under
// its name, or checked with settings that changed meanwhile: nothing is copied then.
TEST_F(BatchDispatch, ALaunchCopiesOnlyTheFileThatWasCheckedWithTheSettingsAsTheyAre) {
    const std::wstring name = L"host_settled.bat";
    const std::wstring path = downloads_ + name;
    const struct {
        const char* name;
        void (*meanwhile)(BatchDispatch& t, const std::wstring& path, UniqueFile& holder);
        LaunchResult result;
    } cases[] = {
        {"gone",
         [](BatchDispatch&, const std::wstring& file, UniqueFile&) { ::DeleteFileW(file.c_str()); },
         LaunchResult::Gone},
        {"held by another program",
         [](BatchDispatch&, const std::wstring& file, UniqueFile& holder) {
             holder.reset(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
         },
         LaunchResult::Held},
        {"another file under the name",
         [](BatchDispatch&, const std::wstring& file, UniqueFile&) {
             WriteBytes(file, "@echo off\r\nmednafen_p1.exe -connect games\\rom.cue other\r\n");
         },
         LaunchResult::Changed},
        {"the ROM check turned off",
         [](BatchDispatch& t, const std::wstring&, UniqueFile&) { t.settings_.CheckRom = 0; },
         LaunchResult::Changed},
        {"another emulator folder",
         [](BatchDispatch& t, const std::wstring&, UniqueFile&) { t.settings_.P1Folder = t.p2_; },
         LaunchResult::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        WriteBytes(path, kHostBatch);
        const FileLook look = Look(name);
        ASSERT_EQ(look.result, LookResult::Checked);
        UniqueFile holder;
        c.meanwhile(*this, path, holder);
        const FileLaunch launch = LaunchLobbyFile(settings_, look, {}, [](auto, auto) {
            ADD_FAILURE() << "started";
            return StartedBatch{true, {}, {}};
        });
        EXPECT_EQ(launch.result, c.result);
        EXPECT_FALSE(FileExists(p1_ + name));
        EXPECT_FALSE(FileExists(p2_ + name));
    }
}

TEST_F(BatchDispatch, WithRomCheckingOffTheRomIsNeitherReadNorRequired) {
    settings_.CheckRom = 0;
    const struct {
        const wchar_t* name;
        const char* text;
    } cases[] = {
        {L"host_norom.bat", "mednafen_p1.exe -connect\r\n"},
        {L"host_missingrom.bat", "mednafen_p1.exe -connect games\\none.cue\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        WriteBytes(downloads_ + c.name, c.text);
        EXPECT_EQ(DispatchedAs(c.name), DispatchResult::Launched);
        EXPECT_FALSE(FileExists(downloads_ + c.name));
        EXPECT_EQ(ReadBytes(p1_ + c.name), c.text);
    }
}

TEST_F(BatchDispatch, AnOlderCopyInTheEmulatorFolderIsReplaced) {
    const std::wstring name = L"host_again.bat";
    WriteBytes(p1_ + name, "@echo old copy\r\n");
    WriteBytes(downloads_ + name, kHostBatch);
    EXPECT_EQ(DispatchedAs(name), DispatchResult::Launched);
    EXPECT_EQ(ReadBytes(p1_ + name), kHostBatch);
    EXPECT_FALSE(FileExists(downloads_ + name));
    EXPECT_FALSE(WaitForRecord(p1_ + L"mednafen_p1.exe").empty());
}

TEST_F(BatchDispatch, ACopyThePlatformRefusesFailsAndKeepsTheDownload) {
    const struct {
        const char* name;
        // Blocks the target; the handle returned keeps it blocked during the dispatch.
        UniqueFile (*block)(const std::wstring& target);
    } cases[] = {
        {"folder at the target",
         [](const std::wstring& target) {
             MakeFolder(target);
             return UniqueFile();
         }},
        {"target held open by another program",
         [](const std::wstring& target) {
             WriteBytes(target, "@echo running\r\n");
             return UniqueFile(::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring name = L"host_blocked.bat";
        const std::wstring target = p1_ + name;
        WriteBytes(downloads_ + name, kHostBatch);
        UniqueFile holder = c.block(target);
        EXPECT_EQ(DispatchedAs(name), DispatchResult::CopyFailed);
        EXPECT_EQ(ReadBytes(downloads_ + name), kHostBatch);
        EXPECT_EQ(StandInRecord(p1_ + L"mednafen_p1.exe"), "");
        holder.reset();
        test::RemoveTree(target);
        ::DeleteFileW(target.c_str());
    }
}

// A hand-edited DownloadsFolder without its final "\" still names the folder the watcher
// lists; the file beside that folder whose name the two would run together is not touched.
TEST_F(BatchDispatch, ADownloadsFolderWithoutItsFinalSeparatorStillDispatches) {
    const std::wstring name = L"host.bat";
    std::wstring bare = downloads_;
    bare.pop_back();
    settings_.DownloadsFolder = bare;
    settings_.P1Folder = p1_.substr(0, p1_.size() - 1);  // the emulator folders too
    const std::string decoy = "mednafen_p1.exe -connect games\\decoy.cue\r\n";
    WriteBytes(bare + name, decoy);  // "...\Загрузкиhost.bat"
    WriteBytes(downloads_ + name, kHostBatch);

    EXPECT_EQ(DispatchedAs(name), DispatchResult::Launched);
    EXPECT_EQ(ReadBytes(p1_ + name), kHostBatch);
    EXPECT_FALSE(FileExists(downloads_ + name));
    EXPECT_EQ(ReadBytes(bare + name), decoy);
    EXPECT_NE(WaitForRecord(p1_ + L"mednafen_p1.exe").find("games\\rom.cue"), std::string::npos);
}

TEST_F(BatchDispatch, CyrillicFolderAndFileNamesAreDispatched) {
    const std::wstring downloads = root_ / L"Загрузки\\";
    const std::wstring name = L"host_игра.bat";
    MakeFolder(downloads);
    WriteBytes(downloads + name, kHostBatch);
    if (!FileExists(downloads + name)) {
        // Wine maps such names to the Unix locale's character set; without a generated
        // ru_RU.UTF-8 locale it cannot create them at all.
        GTEST_SKIP() << "this platform cannot create files with Cyrillic names";
    }
    settings_.DownloadsFolder = downloads;
    EXPECT_EQ(DispatchedAs(name), DispatchResult::Launched);
    EXPECT_FALSE(FileExists(downloads + name));
    EXPECT_EQ(ReadBytes(p1_ + name), kHostBatch);
    EXPECT_NE(WaitForRecord(p1_ + L"mednafen_p1.exe").find(WorkingFolderLine(p1_)),
              std::string::npos);
}

// A launch that leaves the download where it was says so: the watcher must not take the
// same file for a new match. Copying a file onto itself must not end with deleting it, and
// a download that another program keeps from being deleted still starts its match.
TEST_F(BatchDispatch, ALaunchWhoseDownloadStaysSaysSo) {
    // The same folder under other spellings: its short 8.3 name, another letter case.
    wchar_t shortName[MAX_PATH] = {};
    const DWORD shortLength = ::GetShortPathNameW(p1_.c_str(), shortName, MAX_PATH);
    std::wstring upper = p1_;
    ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    int match = 0;
    for (const std::wstring& spelling :
         {p1_, std::wstring(shortName, shortLength), upper, p1_ + L".\\"}) {
        SCOPED_TRACE("the downloads folder is the emulator folder, spelt " + ToUtf8(spelling));
        // A name of its own each time: the command interpreter may still hold the last one.
        const std::wstring name = L"host_here_" + std::to_wstring(++match) + L".bat";
        ::DeleteFileW((p1_ + L"mednafen_p1.exe.record.txt").c_str());
        settings_.DownloadsFolder = spelling;
        WriteBytes(p1_ + name, kHostBatch);
        EXPECT_EQ(DispatchedAs(name), DispatchResult::LaunchedDownloadKept);
        EXPECT_EQ(ReadBytes(p1_ + name), kHostBatch);
        EXPECT_NE(WaitForRecord(p1_ + L"mednafen_p1.exe").find(WorkingFolderLine(p1_)),
                  std::string::npos);
        settings_.DownloadsFolder = downloads_;
    }
    {
        SCOPED_TRACE("the download cannot be deleted");
        const std::wstring name = L"join_kept.bat";
        WriteBytes(downloads_ + name, kJoinBatch);
        // Read-only: it can be checked and copied, but not deleted.
        ASSERT_TRUE(::SetFileAttributesW((downloads_ + name).c_str(), FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(DispatchedAs(name), DispatchResult::LaunchedDownloadKept);
        EXPECT_EQ(ReadBytes(downloads_ + name), kJoinBatch);
        EXPECT_EQ(ReadBytes(p2_ + name), kJoinBatch);
        EXPECT_FALSE(WaitForRecord(p2_ + L"mednafen_p2.exe").empty());
        for (const std::wstring& file : {downloads_ + name, p2_ + name})
            ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The copy is started while the download is still there; the download goes only once the
// copy has started, and a copy that did not start is taken away again.
TEST_F(BatchDispatch, TheDownloadGoesOnlyOnceItsCopyHasStarted) {
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "started" : "refused");
        const std::wstring name = L"host_start.bat";
        WriteBytes(downloads_ + name, kHostBatch);
        int calls = 0;
        const DispatchOutcome outcome =
            Dispatch(name, [&](std::wstring_view copy, std::wstring_view folder) {
                ++calls;
                EXPECT_EQ(copy, p1_ + name);
                EXPECT_EQ(folder, p1_);
                EXPECT_EQ(ReadBytes(p1_ + name), kHostBatch);
                EXPECT_EQ(ReadBytes(downloads_ + name), kHostBatch);
                return StartedBatch{starts, {}, {}};
            });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(outcome,
                  (DispatchOutcome{starts ? DispatchResult::Launched : DispatchResult::StartRefused,
                                   p1_, L"mednafen_p1.exe", name, L"", OriginVerdict::NoNote}));
        if (starts) {
            EXPECT_FALSE(FileExists(downloads_ + name));
            EXPECT_EQ(ReadBytes(p1_ + name), kHostBatch);
        } else {
            EXPECT_EQ(ReadBytes(downloads_ + name), kHostBatch);
            EXPECT_FALSE(FileExists(p1_ + name));
        }
        ::DeleteFileW((p1_ + name).c_str());
    }
}

// The platform starts no batch file whose full path is 260 characters or more, and no
// program (the emulator the copy starts) of such a path: that is said before anything is
// copied, and the download stays. One character less still starts, for real.
TEST_F(BatchDispatch, PathsTooLongToStartAreSaidBeforeCopying) {
    settings_.CheckRom = 0;
    const struct {
        const char* name;
        std::size_t copyPath;      // characters of the copy's full path
        std::size_t extraExeName;  // characters added to the emulator's name
        bool starts;
    } cases[] = {
        {"copy path of 259", 259, 0, true},
        {"copy path of 260", 260, 0, false},
        {"copy path of 262", 262, 0, false},
        {"copy path of 300", 300, 0, false},
        {"copy path of 240, emulator path of 260", 240, 260 - 240 + 25 - 15, false},
    };
    const std::wstring name = L"host_long_path_match1.bat";  // longer than the emulator's name
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder =
            root_.Path() + std::wstring(c.copyPath - root_.Path().size() - 1 - name.size(), L'e') +
            L"\\";
        ASSERT_EQ((folder + name).size(), c.copyPath);
        ASSERT_TRUE(::CreateDirectoryW(LongPathForm(folder).c_str(), nullptr));
        const std::wstring exeName = L"mednafen_p1" + std::wstring(c.extraExeName, L'x') + L".exe";
        const std::wstring exe = folder + exeName;
        ASSERT_TRUE(::CopyFileW(test::StandInExe().c_str(), LongPathForm(exe).c_str(), FALSE));
        settings_.P1Folder = folder;
        const std::string text = ToUtf8(exeName) + " -connect games\\rom.cue\r\n";
        WriteBytes(downloads_ + name, text);

        const std::wstring copy = LongPathForm(folder + name);
        if (c.starts) {
            EXPECT_EQ(DispatchedAs(name), DispatchResult::Launched);
            EXPECT_FALSE(FileExists(downloads_ + name));
            EXPECT_EQ(ReadBytes(copy), text);
            EXPECT_NE(WaitForRecord(LongPathForm(exe)).find("games\\rom.cue"), std::string::npos);
        } else {
            // Refused before the copy, which comes before any start.
            const DispatchOutcome outcome = Dispatch(name, [](auto, auto) {
                ADD_FAILURE() << "copied and started";
                return StartedBatch{};
            });
            EXPECT_EQ(outcome, (DispatchOutcome{DispatchResult::PathTooLongToStart, folder, exeName,
                                                name, L"", std::nullopt}));
            EXPECT_EQ(ReadBytes(downloads_ + name), text);
            EXPECT_FALSE(FileExists(copy));
        }
        ::DeleteFileW(copy.c_str());
        ::DeleteFileW(LongPathForm(exe).c_str());
        ::DeleteFileW(LongPathForm(exe + L".record.txt").c_str());
        ::RemoveDirectoryW(LongPathForm(folder).c_str());
    }
}

// Where the browser noted a download came from is read at its launch, just before the copy:
// a file from another site is refused and stays, uncopied; one from the lobby, or without a
// note, runs; a note still being written is waited for.
TEST_F(BatchDispatch, TheOriginTheBrowserNotedDecidesWhetherTheFileRuns) {
    const std::wstring name = L"host_origin.bat";
    const std::wstring download = downloads_ + name;
    const std::wstring note = download + L":Zone.Identifier";
    constexpr const char* kHidden = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=about:internet\r\n";
    const struct {
        const char* name;
        const char* note;  // nullptr: none
        bool noteBeingWritten;
        LaunchTerms terms;
        bool volumeKeepsNotes;
        LaunchResult result;
        DispatchResult outcome;
        const wchar_t* host;
    } cases[] = {
        {"no note",
         nullptr,
         false,
         {},
         false,
         LaunchResult::Started,
         DispatchResult::Launched,
         L""},
        {"from the lobby",
         "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://lobby.example.org/\r\n"
         "HostUrl=https://lobby.example.org/m/host_origin.bat\r\n",
         false,
         {},
         false,
         LaunchResult::Started,
         DispatchResult::Launched,
         L"lobby.example.org"},
        {"from another site",
         "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://lobby.example.org/\r\n"
         "HostUrl=https://attacker.test/host_origin.bat\r\n",
         false,
         {},
         false,
         LaunchResult::Refused,
         DispatchResult::ForeignOrigin,
         L"attacker.test"},
        {"from the restricted sites zone",
         "[ZoneTransfer]\r\nZoneId=4\r\n",
         false,
         {},
         false,
         LaunchResult::Refused,
         DispatchResult::RestrictedZone,
         L""},
        {"a note still being written",
         "[ZoneTransfer]\r\n",
         true,
         {},
         false,
         LaunchResult::Held,
         DispatchResult::LaunchedDownloadKept,
         L""},
        {"no address recorded: the player is asked",
         kHidden,
         false,
         {},
         false,
         LaunchResult::Ask,
         DispatchResult::Launched,
         L""},
        {"no address recorded, and the player said yes",
         kHidden,
         false,
         {false, true},
         false,
         LaunchResult::Started,
         DispatchResult::Launched,
         L""},
        {"no note yet on a volume that keeps notes",
         nullptr,
         false,
         {true, false},
         true,
         LaunchResult::AwaitNote,
         DispatchResult::Launched,
         L""},
        {"no note yet on a volume without notes",
         nullptr,
         false,
         {true, false},
         false,
         LaunchResult::Started,
         DispatchResult::Launched,
         L""},
        {"no note when it may no longer come",
         nullptr,
         false,
         {false, false},
         true,
         LaunchResult::Started,
         DispatchResult::Launched,
         L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(note.c_str());
        ::DeleteFileW((p1_ + name).c_str());
        WriteBytes(download, kHostBatch);
        if (c.note)
            WriteBytes(note, c.note);
        UniqueFile browser;
        if (c.noteBeingWritten) {
            browser.reset(::CreateFileW(note.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(browser);
        }
        const OriginTerms origin{{L"lobby.example.org", {}},
                                 WindowsGeneration::Windows10OrLater,
                                 [&c](std::wstring_view) { return c.volumeKeepsNotes; }};
        const FileLook look = Look(name);
        ASSERT_EQ(look.result, LookResult::Checked);
        int starts = 0;
        const FileLaunch launch = LaunchLobbyFile(
            settings_, look, origin,
            [&](auto, auto) {
                ++starts;
                return StartedBatch{true, {}, {}};
            },
            c.terms);
        EXPECT_EQ(launch.result, c.result);
        const bool ran = c.result == LaunchResult::Started;
        EXPECT_EQ(starts, ran ? 1 : 0);
        EXPECT_EQ(FileExists(download), !ran);
        EXPECT_EQ(FileExists(p1_ + name), ran);
        if (!ran && c.result != LaunchResult::Refused)
            continue;
        EXPECT_EQ(launch.outcome.result, c.outcome);
        EXPECT_EQ(launch.outcome.originHost, c.host);
    }
}

// A name with "%" would run nothing under its own name (the interpreter takes "%PATH%" for
// the variable's value): the copy, and what starts, has "_" for each "%". A download lying in
// the emulator folder is not run in place under such a name.
TEST_F(BatchDispatch, ANameWithPercentStartsAsItsCopy) {
    EXPECT_EQ(CopyNameOf(L"host_%PATH%_100%.bat"), L"host__PATH__100_.bat");
    EXPECT_EQ(CopyNameOf(L"host & (1).bat"), L"host & (1).bat");

    const std::wstring name = L"host_%USERNAME%.bat";
    WriteBytes(downloads_ + name, kHostBatch);
    std::wstring started;
    EXPECT_EQ(Dispatch(name,
                       [&](std::wstring_view copy, std::wstring_view) {
                           started = copy;
                           return StartedBatch{true, {}, {}};
                       })
                  .result,
              DispatchResult::Launched);
    EXPECT_EQ(started, p1_ + L"host__USERNAME_.bat");
    EXPECT_EQ(ReadBytes(p1_ + L"host__USERNAME_.bat"), kHostBatch);
    EXPECT_FALSE(FileExists(p1_ + name));

    settings_.DownloadsFolder = p1_;
    WriteBytes(p1_ + name, kHostBatch);
    EXPECT_EQ(Dispatch(name,
                       [](auto, auto) {
                           ADD_FAILURE() << "started";
                           return StartedBatch{true, {}, {}};
                       })
                  .result,
              DispatchResult::PercentNameInPlace);
    EXPECT_EQ(ReadBytes(p1_ + name), kHostBatch);
}

// Odd names and odd contents never crash, hang or lose the file: it is either still in
// the downloads folder or copied whole into the emulator folder.
TEST_F(BatchDispatch, OddNamesAndContentsNeverLoseTheFile) {
    using namespace std::string_literals;
    const std::string huge(5 * 1024 * 1024, 'x');
    const struct {
        const wchar_t* name;
        std::string text;
        bool dispatched;
        bool runs;  // whether cmd.exe can run the copy under its name
    } cases[] = {
        {L"host_empty.bat", "", false, false},
        {L"host_huge.bat", huge, false, false},
        {L"host_binary.bat", "\x00\xFF\xFE\x01\x80\x9A\r\r\n\x00"s, false, false},
        {L"host with blanks .bat", kHostBatch, true, true},
        {L"host & echo x.bat", kHostBatch, true, true},
        {L"host !x! bang!.bat", kHostBatch, true, true},
        {L"host ^ (1).bat", kHostBatch, true, true},
        {L"host 'quoted' x.bat", kHostBatch, true, true},
        // Copied, and run, under its name with "_" for each "%".
        {L"host %PATH% 100%.bat", kHostBatch, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        ::DeleteFileW((p1_ + L"mednafen_p1.exe.record.txt").c_str());
        WriteBytes(downloads_ + c.name, c.text);
        const DispatchResult result = DispatchedAs(c.name);
        if (c.dispatched) {
            EXPECT_EQ(result, DispatchResult::Launched);
            EXPECT_FALSE(FileExists(downloads_ + c.name));
            EXPECT_EQ(ReadBytes(p1_ + CopyNameOf(c.name)), c.text);
            if (c.runs) {
                const std::string record = WaitForRecord(p1_ + L"mednafen_p1.exe");
                EXPECT_NE(record.find(WorkingFolderLine(p1_)), std::string::npos) << record;
            }
        } else {
            EXPECT_EQ(result, DispatchResult::NoExecutableLine);
            EXPECT_EQ(ReadBytes(downloads_ + c.name), c.text);
            EXPECT_FALSE(FileExists(p1_ + c.name));
        }
    }
}

}  // namespace
}  // namespace orvane
