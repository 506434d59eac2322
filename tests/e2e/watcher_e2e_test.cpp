// The real launcher watching a downloads folder: which lobby files it starts, when, and
// how often. The emulators are stand-ins that record each start.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lobby_page.h"
#include "app/shell_state.h"
#include "app/toolkit_ids.h"
#include "lobby/downloads_watcher.h"
#include "runtime/text_encoding.h"
#include "runtime/unique_handles.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/launcher_process.h"
#include "tests/support/scanner_stand_in.h"
#include "tests/support/wine_windows_version.h"
#include "tests/support/window_driver.h"

namespace orvane::test {
namespace {

// The launcher's scan interval.
constexpr int kTickMs = static_cast<int>(kScanIntervalMs);

// A lobby file for the emulator copy; the marker in its arguments tells the starts apart.
std::string LobbyFile(std::string_view executable, std::string_view marker) {
    return "@echo off\r\n" + std::string(executable) + " -connect 127.0.0.1 " +
           std::string(marker) + " games\\game.cue\r\n";
}

// How often the stand-in's record holds the marker: one per start of that lobby file.
int StartsWith(const std::string& record, std::string_view marker) {
    int count = 0;
    for (auto at = record.find(marker); at != std::string::npos;
         at = record.find(marker, at + marker.size())) {
        ++count;
    }
    return count;
}

// A program folder with both emulator copies and their ROM, a downloads folder and
// config.ini that names it, the lobby page switched off.
class WatcherE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolder(downloads_);
        for (const wchar_t* slot : {L"p1", L"p2"}) {
            const std::wstring emulator = program_ + L"mednafen_" + slot + L"\\";
            MakeFolder(emulator + L"games\\");
            WriteBytes(emulator + L"games\\game.cue", "FILE \"game.bin\" BINARY\r\n");
            InstallStandIn(emulator + L"mednafen_" + slot + L".exe");
        }
        // Would record a start of the lobby page, which must not happen here.
        InstallStandIn(program_ + L"cmd.exe");
        WriteBytes(program_ + L"config.ini",
                   "\xEF\xBB\xBF\r\nDownloadsFolder = " + ToUtf8(downloads_) +
                       "\r\nOpenBrowserOnStart = 0\r\nCheckRom = 1\r\n");
    }

    void StartLauncher() {
        ASSERT_TRUE(launcher_.Start(program_, program_));
        ASSERT_NE(launcher_.MainWindow(), nullptr);
    }

    std::wstring PathOf(std::wstring_view name) const { return downloads_ + std::wstring(name); }
    void Download(std::wstring_view name, std::string_view bytes) {
        WriteBytes(PathOf(name), bytes);
    }
    // Writes the whole file under a temporary name and moves it over the final one, as a
    // browser finishes a download.
    void FinishDownload(std::wstring_view name, std::string_view bytes) {
        const std::wstring part = PathOf(name) + L".part";
        WriteBytes(part, bytes);
        // The launcher may be looking at the file at that moment, which refuses the move.
        ASSERT_TRUE(WaitUntil([&] {
            return ::MoveFileExW(part.c_str(), PathOf(name).c_str(), MOVEFILE_REPLACE_EXISTING);
        }));
    }

    std::string P1Record() const {
        return StandInRecord(program_ + L"mednafen_p1\\mednafen_p1.exe");
    }
    std::string P2Record() const {
        return StandInRecord(program_ + L"mednafen_p2\\mednafen_p2.exe");
    }
    bool WaitForP1Start(std::string_view marker, int timeoutMs = 3 * kTickMs) {
        return WaitUntil([&] { return StartsWith(P1Record(), marker) > 0; }, timeoutMs);
    }
    // A tick now, returning once the launcher has handled it: it has seen the folder as it is.
    void TickNow() {
        ASSERT_TRUE(PostTimerAndWait(launcher_.MainWindow(), NumberOf(TimerId::Scan)));
    }
    // The sync point of a "nothing else happened" check: a lobby file dropped now starts at
    // a tick that also saw everything dropped before it. Each marker is used once.
    void DropMarkerAndWaitForIt(std::string_view marker) {
        const std::wstring name =
            L"host_marker_" + std::wstring(marker.begin(), marker.end()) + L".bat";
        Download(name, LobbyFile("mednafen_p1.exe", marker));
        ASSERT_TRUE(WaitForP1Start(marker));
        ASSERT_TRUE(WaitUntil([&] { return !FileExists(PathOf(name)); }));
    }
    std::optional<MessageBoxInfo> MessageBox(int timeoutMs) {
        return WaitForMessageBox(launcher_.ProcessId(), timeoutMs);
    }
    void AnswerNoExecutableMessage() {
        const auto box = MessageBox(3 * kTickMs);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->title, L"Ошибка");
        EXPECT_EQ(box->text, L"Не удалось определить исполняемый файл в BAT.");
        PressOk(box->window);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }, 5000));
    }

    TempFolder root_;
    const std::wstring program_ = root_ / L"program\\";
    const std::wstring downloads_ = root_ / L"My Downloads\\";
    LauncherProcess launcher_;
};

TEST_F(WatcherE2eTest, StartsEachNewFileOnceAndNeverTheOnesPresentAtStart) {
    Download(L"host_old.bat", LobbyFile("mednafen_p1.exe", "old-file"));
    Download(L"host.batch", LobbyFile("mednafen_p1.exe", "long-extension"));
    StartLauncher();

    Download(L"host_new.bat", LobbyFile("mednafen_p1.exe", "new-file"));
    ASSERT_TRUE(WaitForP1Start("new-file"));
    EXPECT_FALSE(FileExists(PathOf(L"host_new.bat")));

    // Two arrivals between two ticks both go, each to its own copy.
    Download(L"host_a.bat", LobbyFile("mednafen_p1.exe", "file-a"));
    Download(L"join_b.bat", LobbyFile("mednafen_p2.exe", "file-b"));
    ASSERT_TRUE(WaitForP1Start("file-a"));
    ASSERT_TRUE(WaitUntil([&] { return StartsWith(P2Record(), "file-b") > 0; }, 3 * kTickMs));

    DropMarkerAndWaitForIt("sync");
    const std::string p1 = P1Record();
    EXPECT_EQ(StartsWith(p1, "new-file"), 1);
    EXPECT_EQ(StartsWith(p1, "file-a"), 1);
    EXPECT_EQ(StartsWith(P2Record(), "file-b"), 1);
    EXPECT_EQ(StartsWith(p1, "old-file"), 0);
    EXPECT_EQ(StartsWith(p1, "long-extension"), 0);
    EXPECT_TRUE(FileExists(PathOf(L"host_old.bat")));
    EXPECT_TRUE(FileExists(PathOf(L"host.batch")));
    EXPECT_EQ(StandInRecord(program_ + L"cmd.exe"), "");
    EXPECT_FALSE(MessageBox(0).has_value());
}

TEST_F(WatcherE2eTest, AFailedFileIsRetriedOnlyWhenDownloadedAgain) {
    StartLauncher();
    Download(L"host_broken.bat", "@echo off\r\necho no emulator here\r\n");
    AnswerNoExecutableMessage();

    // It stays in the folder and is left alone.
    DropMarkerAndWaitForIt("after-failure");
    EXPECT_FALSE(MessageBox(0).has_value());
    ASSERT_TRUE(FileExists(PathOf(L"host_broken.bat")));

    // Once a tick has seen the folder without it, the same name is a new download.
    ASSERT_TRUE(::DeleteFileW(PathOf(L"host_broken.bat").c_str()));
    TickNow();
    Download(L"host_broken.bat", "@echo off\r\necho no emulator here\r\n");
    AnswerNoExecutableMessage();
    DropMarkerAndWaitForIt("after-retry");
    EXPECT_FALSE(MessageBox(0).has_value());
}

// The lobby sends the next match under the same name as soon as the last one started.
TEST_F(WatcherE2eTest, TheSameNameStartsAgainRightAfterItsLaunch) {
    StartLauncher();
    Download(L"host_a.bat", LobbyFile("mednafen_p1.exe", "first-match"));
    ASSERT_TRUE(WaitForP1Start("first-match"));
    ASSERT_TRUE(WaitUntil([&] { return !FileExists(PathOf(L"host_a.bat")); }));
    ::Sleep(300);
    Download(L"host_a.bat", LobbyFile("mednafen_p1.exe", "second-match"));
    ASSERT_TRUE(WaitForP1Start("second-match"));
    EXPECT_FALSE(FileExists(PathOf(L"host_a.bat")));
    DropMarkerAndWaitForIt("sync");
    EXPECT_EQ(StartsWith(P1Record(), "first-match"), 1);
    EXPECT_EQ(StartsWith(P1Record(), "second-match"), 1);
    EXPECT_FALSE(MessageBox(0).has_value());
}

// A downloads folder that goes away for a while (a drive that drops out, a sync tool) and
// comes back brings back no old match and no old error: only what arrived meanwhile starts.
TEST_F(WatcherE2eTest, AFolderThatComesBackStartsOnlyWhatArrivedMeanwhile) {
    Download(L"host_kept.bat", LobbyFile("mednafen_p1.exe", "there-since-start"));
    StartLauncher();
    Download(L"host_broken.bat", "@echo off\r\necho no emulator here\r\n");
    AnswerNoExecutableMessage();
    DropMarkerAndWaitForIt("before");

    const std::wstring away = root_ / L"away\\";
    ASSERT_TRUE(::MoveFileW(downloads_.c_str(), away.c_str()));
    WriteBytes(away + L"host_meanwhile.bat", LobbyFile("mednafen_p1.exe", "put-in-meanwhile"));
    ::Sleep(5000);
    EXPECT_FALSE(MessageBox(0).has_value());
    ASSERT_TRUE(::MoveFileW(away.c_str(), downloads_.c_str()));

    ASSERT_TRUE(WaitForP1Start("put-in-meanwhile"));
    DropMarkerAndWaitForIt("after");
    EXPECT_EQ(StartsWith(P1Record(), "put-in-meanwhile"), 1);
    EXPECT_EQ(StartsWith(P1Record(), "there-since-start"), 0);
    const auto stray = MessageBox(0);
    EXPECT_FALSE(stray.has_value())
        << ToUtf8(stray ? stray->title + L": " + stray->text : L"") << "; the journal:\n"
        << ReadBytes(program_ + L"launcher.log");
    EXPECT_TRUE(FileExists(PathOf(L"host_kept.bat")));
    EXPECT_TRUE(FileExists(PathOf(L"host_broken.bat")));
}

// The folder is renamed away, another stands in its place long enough for a tick to see it,
// and the first comes back: it is the folder the launcher saw at its start, so nothing that
// lay there then starts; a file downloaded afterwards starts once.
TEST_F(WatcherE2eTest, AFolderBackAfterAnotherStoodInItsPlaceStartsNothingOld) {
    Download(L"host_pre.bat", LobbyFile("mednafen_p1.exe", "there-since-start"));
    StartLauncher();
    // The first listing runs beside the window once the launcher's loop is about to start: a
    // start shows that the loop runs, and it takes far longer than listing a folder of two
    // files. A folder swapped before that listing is over would come back with nothing to
    // tell its old files from new ones, and all it holds would rightly stay unstarted.
    DropMarkerAndWaitForIt("running");
    // The launcher may be listing the folder at that moment, which refuses the move.
    const auto move = [](const std::wstring& from, const std::wstring& to) {
        ASSERT_TRUE(WaitUntil([&] { return ::MoveFileW(from.c_str(), to.c_str()); }));
    };
    const std::wstring away = root_ / L"away\\";
    move(downloads_, away);
    MakeFolder(downloads_);
    TickNow();
    TickNow();
    // Gone again (renamed: a folder the launcher reads can be deleted only once it lets go).
    move(downloads_, root_ / L"stand-in");
    move(away, downloads_);
    TickNow();

    Download(L"host_after.bat", LobbyFile("mednafen_p1.exe", "after-the-swap"));
    // Ticks are hurried along: a busy machine does not stretch the wait.
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (StartsWith(P1Record(), "after-the-swap") > 0)
                return true;
            TickNow();
            return false;
        },
        6 * kTickMs))
        << "the download is there: " << FileExists(PathOf(L"host_after.bat"))
        << "; a box is open: " << MessageBox(0).has_value() << "; the journal:\n"
        << ReadBytes(program_ + L"launcher.log");
    DropMarkerAndWaitForIt("sync");
    EXPECT_EQ(StartsWith(P1Record(), "after-the-swap"), 1);
    EXPECT_EQ(StartsWith(P1Record(), "there-since-start"), 0);
    EXPECT_TRUE(FileExists(PathOf(L"host_pre.bat")));
    EXPECT_FALSE(MessageBox(0).has_value());
}

// Every way a lobby file comes into the folder, and the folder goes and comes back, one
// after the other in one launcher: each file starts exactly once, soon after it is
// complete, whatever the platform said or did not say about the folder meanwhile.
TEST_F(WatcherE2eTest, EveryWayAFileArrivesStartsItOnce) {
    Download(L"host_present.bat", LobbyFile("mednafen_p1.exe", "present-at-start"));
    const std::wstring elsewhere = root_ / L"elsewhere\\";
    MakeFolder(elsewhere);
    const std::wstring away = root_ / L"away\\";
    StartLauncher();

    const auto move = [&](const std::wstring& from, const std::wstring& to) {
        ASSERT_TRUE(WaitUntil(
            [&] { return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING); }));
    };
    struct Case {
        const char* marker;
        const char* executable;
        std::function<void(const std::string& lobbyFile)> arrive;
    };
    const Case cases[] = {
        // A browser that makes an empty placeholder under the final name, writes into
        // "<name>.part" and moves that over the placeholder when done.
        {"placeholder-then-part", "mednafen_p1.exe",
         [&](const std::string& lobbyFile) {
             Download(L"host_placeholder.bat", "");
             Download(L"host_placeholder.bat.part", "");
             TickNow();
             Download(L"host_placeholder.bat.part", lobbyFile);
             TickNow();
             move(PathOf(L"host_placeholder.bat.part"), PathOf(L"host_placeholder.bat"));
         }},
        // Chromium writes into "Unconfirmed <n>.crdownload" and renames it when done.
        {"crdownload-renamed", "mednafen_p1.exe",
         [&](const std::string& lobbyFile) {
             Download(L"Unconfirmed 52817.crdownload", lobbyFile);
             TickNow();  // a change, listed, with nothing in it to start
             move(PathOf(L"Unconfirmed 52817.crdownload"), PathOf(L"host_chromium.bat"));
         }},
        {"copied-in", "mednafen_p1.exe",
         [&](const std::string& lobbyFile) {
             WriteBytes(elsewhere + L"host_copied.bat", lobbyFile);
             ASSERT_TRUE(::CopyFileW((elsewhere + L"host_copied.bat").c_str(),
                                     PathOf(L"host_copied.bat").c_str(), TRUE));
         }},
        // The same name as a file started before (and moved out of the folder by its start).
        {"downloaded-again", "mednafen_p1.exe",
         [&](const std::string& lobbyFile) {
             Download(L"host_again.bat", LobbyFile("mednafen_p1.exe", "first-download"));
             ASSERT_TRUE(WaitForP1Start("first-download"));
             ASSERT_TRUE(WaitUntil([&] { return !FileExists(PathOf(L"host_again.bat")); }));
             Download(L"host_again.bat", lobbyFile);
         }},
        // A virus scanner holds the complete file from its first moment and lets go later:
        // letting go changes nothing in the folder that the platform reports.
        {"released-by-scanner", "mednafen_p2.exe",
         [&](const std::string& lobbyFile) {
             UniqueFile held(::CreateFileW(PathOf(L"join_scanned.bat").c_str(), GENERIC_WRITE, 0,
                                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
             ASSERT_TRUE(held);
             DWORD written = 0;
             ASSERT_TRUE(::WriteFile(held.get(), lobbyFile.data(),
                                     static_cast<DWORD>(lobbyFile.size()), &written, nullptr));
             TickNow();
             TickNow();
             EXPECT_EQ(StartsWith(P2Record(), "released-by-scanner"), 0);
         }},
        // Renamed away, a file put in while away, renamed back: only that file is new; the
        // file present at the launcher's start still is not.
        {"renamed-away-and-back", "mednafen_p1.exe",
         [&](const std::string& lobbyFile) {
             move(downloads_, away);
             WriteBytes(away + L"host_travelled.bat", lobbyFile);
             TickNow();
             move(away, downloads_);
         }},
        // Deleted, with what it held; the launcher lets go of it, and a new one is made.
        {"deleted-and-made-again", "mednafen_p1.exe",
         [&](const std::string& lobbyFile) {
             Download(L"readme.txt", "x");
             RemoveTree(downloads_);
             const auto gone = [&] {
                 return ::GetFileAttributesW(downloads_.c_str()) == INVALID_FILE_ATTRIBUTES;
             };
             // The launcher lets go of the deleted folder at a tick; ticks are hurried along
             // so that a busy machine does not stretch the wait. The file of the case before
             // may still have been on its way out (its download is deleted once its copy has
             // started), which keeps the folder from going: what is left is deleted again.
             ASSERT_TRUE(WaitUntil(
                 [&] {
                     if (!gone()) {
                         TickNow();
                         RemoveTree(downloads_);
                     }
                     return gone();
                 },
                 15 * kTickMs));
             TickNow();
             MakeFolder(downloads_);
             Download(L"host_new_folder.bat", lobbyFile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        c.arrive(LobbyFile(c.executable, c.marker));
        const bool p1 = std::string_view(c.executable) == "mednafen_p1.exe";
        EXPECT_TRUE(WaitUntil(
            [&] { return StartsWith(p1 ? P1Record() : P2Record(), c.marker) > 0; }, 3 * kTickMs));
    }

    DropMarkerAndWaitForIt("sync");
    const std::string records = P1Record() + P2Record();
    for (const Case& c : cases)
        EXPECT_EQ(StartsWith(records, c.marker), 1) << c.marker;
    EXPECT_EQ(StartsWith(records, "first-download"), 1);
    EXPECT_EQ(StartsWith(records, "present-at-start"), 0);
    EXPECT_FALSE(MessageBox(0).has_value());
}

TEST_F(WatcherE2eTest, FilesStillBeingWrittenAreStartedOnceWhenComplete) {
    StartLauncher();
    // One browser leaves an empty file under the final name until the download is done.
    Download(L"host_late.bat", "");
    // A virus scanner holds a fresh download open with no sharing.
    Download(L"join_held.bat", LobbyFile("mednafen_p2.exe", "held-file"));
    {
        UniqueFile held(::CreateFileW(PathOf(L"join_held.bat").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        TickNow();
        FinishDownload(L"host_late.bat", LobbyFile("mednafen_p1.exe", "late-file"));
        ASSERT_TRUE(WaitForP1Start("late-file"));
        EXPECT_EQ(StartsWith(P2Record(), "held-file"), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return StartsWith(P2Record(), "held-file") > 0; }, 3 * kTickMs));

    DropMarkerAndWaitForIt("sync");
    EXPECT_EQ(StartsWith(P1Record(), "late-file"), 1);
    EXPECT_EQ(StartsWith(P2Record(), "held-file"), 1);
    EXPECT_FALSE(MessageBox(0).has_value());
}

TEST_F(WatcherE2eTest, AFileThatStaysEmptyGetsOneMessageAfterTenSeconds) {
    StartLauncher();
    const ULONGLONG created = ::GetTickCount64();
    Download(L"host_empty.bat", "");

    const auto box = MessageBox(static_cast<int>(kLongestWaitMs) + 2 * kTickMs);
    ASSERT_TRUE(box.has_value());
    // Seen at once, it waits the whole time, looked at by name, before it goes as it is.
    EXPECT_GE(::GetTickCount64() - created, kLongestWaitMs - 100);
    EXPECT_EQ(box->text, L"Не удалось определить исполняемый файл в BAT.");
    PressOk(box->window);

    DropMarkerAndWaitForIt("sync");
    EXPECT_FALSE(MessageBox(0).has_value());
    EXPECT_TRUE(FileExists(PathOf(L"host_empty.bat")));
}

// Virus scanners, indexers and sync clients open a fresh download the moment it is there,
// and again and again for a while: every lobby file still starts once, without a box, and
// every download goes once the other program lets it.
TEST_F(WatcherE2eTest, FilesThatAnotherProgramKeepsOpeningStartOnceEach) {
    StartLauncher();
    const struct {
        const wchar_t* name;
        const char* executable;
        const char* marker;
        DWORD heldMs;
        DWORD freeMs;
    } files[] = {
        {L"host_scanned_a.bat", "mednafen_p1.exe", "scanned-a", 5, 1},
        {L"join_scanned_b.bat", "mednafen_p2.exe", "scanned-b", 5, 1},
        {L"host_scanned_c.bat", "mednafen_p1.exe", "scanned-c", 50, 5},
        {L"join_scanned_d.bat", "mednafen_p2.exe", "scanned-d", 50, 5},
    };
    std::vector<std::unique_ptr<ScannerStandIn>> scanners;
    for (const auto& file : files) {
        scanners.push_back(
            std::make_unique<ScannerStandIn>(PathOf(file.name), file.heldMs, file.freeMs, 2000));
        Download(file.name, LobbyFile(file.executable, file.marker));
    }
    for (const auto& file : files) {
        EXPECT_TRUE(WaitUntil([&] { return StartsWith(P1Record() + P2Record(), file.marker) > 0; },
                              4 * kTickMs))
            << file.marker;
    }
    for (const auto& scanner : scanners) {
        scanner->Finish();
        EXPECT_GT(scanner->Holds(), 1);
    }

    DropMarkerAndWaitForIt("sync");
    const std::string records = P1Record() + P2Record();
    for (const auto& file : files) {
        EXPECT_EQ(StartsWith(records, file.marker), 1) << file.marker;
        EXPECT_TRUE(WaitUntil([&] { return !FileExists(PathOf(file.name)); })) << file.marker;
    }
    EXPECT_FALSE(MessageBox(0).has_value());
}

// Two files come together and the second is taken away at once, while the first settles: the
// first starts, and nobody is told anything about a file that is no longer there.
TEST_F(WatcherE2eTest, AFileTakenAwayOnItsWayIsForgottenWithoutAWord) {
    StartLauncher();
    Download(L"host_first.bat", LobbyFile("mednafen_p1.exe", "first-of-two"));
    Download(L"join_second.bat", LobbyFile("mednafen_p2.exe", "second-of-two"));
    // Into the first one's settle (half a second from its arrival): whenever it lands, no file
    // may start twice or be told of, so the test cannot fail by its timing, only miss its aim.
    ::Sleep(150);
    ASSERT_TRUE(WaitUntil([&] { return ::DeleteFileW(PathOf(L"join_second.bat").c_str()); }));
    ASSERT_TRUE(WaitForP1Start("first-of-two"));

    DropMarkerAndWaitForIt("sync");
    EXPECT_EQ(StartsWith(P1Record(), "first-of-two"), 1);
    EXPECT_EQ(P2Record(), "");
    EXPECT_FALSE(MessageBox(0).has_value());
}

// The lines of the journal beside config.ini, without the byte-order mark; each split at its
// tabs.
std::vector<std::vector<std::string>> JournalLines(const std::wstring& path) {
    std::string text = ReadBytes(path);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::vector<std::vector<std::string>> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        lines.push_back(fields);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// Where the browser noted a lobby file came from decides whether it runs: from the lobby, or
// with no note at all, it runs; from another site it is refused with a box that names the
// site, and the download stays. Each outcome is a line of the journal, which begins anew
// once it has grown past its bound.
TEST_F(WatcherE2eTest, AFileFromAnotherSiteIsRefusedAndTheJournalSaysWhatRan) {
    const std::wstring journal = program_ + L"launcher.log";
    const std::string old = "\xEF\xBB\xBF" + std::string(300 * 1024, 'o') + "\r\n";
    MakeFolder(program_);
    WriteBytes(journal, old);
    StartLauncher();
    const std::string lobbyHost = ToUtf8(LobbyFileOrigins().lobbyHost);
    const auto note = [](const std::string& referrer, const std::string& host) {
        return "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=" + referrer + "\r\nHostUrl=" + host +
               "\r\n";
    };

    WriteBytes(PathOf(L"host_lobby.bat:Zone.Identifier"),
               note("https://" + lobbyHost + "/index/lobby3/0-63",
                    "https://" + lobbyHost + "/files/host_lobby.bat"));
    Download(L"host_lobby.bat", LobbyFile("mednafen_p1.exe", "from-the-lobby"));
    ASSERT_TRUE(WaitForP1Start("from-the-lobby"));
    Download(L"join_no_note.bat", LobbyFile("mednafen_p2.exe", "without-a-note"));
    ASSERT_TRUE(WaitUntil([&] { return StartsWith(P2Record(), "without-a-note") > 0; }));

    WriteBytes(PathOf(L"host_foreign.bat:Zone.Identifier"),
               note("https://" + lobbyHost + "/chat", "https://files.attacker.test/x.bat"));
    Download(L"host_foreign.bat", LobbyFile("mednafen_p1.exe", "from-another-site"));
    const auto box = MessageBox(3 * kTickMs);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Файл не из лобби");
    EXPECT_EQ(box->text,
              L"BAT-файл host_foreign.bat скачан не с сайта лобби (источник: "
              L"files.attacker.test), поэтому лаунчер его не запустил.\nЕсли вы не скачивали этот "
              L"файл сами, удалите его. Матчи скачивайте только в лобби.");
    PressOk(box->window);

    DropMarkerAndWaitForIt("sync");
    EXPECT_EQ(StartsWith(P1Record(), "from-another-site"), 0);
    EXPECT_TRUE(FileExists(PathOf(L"host_foreign.bat")));
    EXPECT_FALSE(MessageBox(0).has_value());
    ::DeleteFileW(PathOf(L"host_lobby.bat:Zone.Identifier").c_str());
    ::DeleteFileW(PathOf(L"host_foreign.bat:Zone.Identifier").c_str());

    EXPECT_EQ(ReadBytes(journal + L".1"), old);
    const auto lines = JournalLines(journal);
    ASSERT_EQ(lines.size(), 4u);  // the three and the marker
    const std::string p1 = ToUtf8(program_) + "mednafen_p1\\";
    const std::string p2 = ToUtf8(program_) + "mednafen_p2\\";
    const std::vector<std::vector<std::string>> expected = {
        {"host_lobby.bat", lobbyHost, "запущен в " + p1},
        {"join_no_note.bat", "unknown", "запущен в " + p2 + "; без отметки браузера"},
        {"host_foreign.bat", "files.attacker.test",
         "отказано: файл не из лобби (источник: files.attacker.test)"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 4u) << i;
        EXPECT_EQ(lines[i][0].size(), 25u) << lines[i][0];  // 2026-12-13T14:05:09+03:00
        EXPECT_EQ(std::vector<std::string>(lines[i].begin() + 1, lines[i].end()), expected[i]);
    }
}

// Every lobby file starts as itself, whatever its name or its emulator folder's path holds:
// "%" (with a variable of that name and without), blanks, "&", "^", "!", "(", ")", "'", and
// Cyrillic. A name with "%" runs as its copy, with "_" for each "%".
TEST_F(WatcherE2eTest, EveryLobbyFileStartsAsItselfWhateverItsNameHolds) {
    const std::wstring p1 = root_ / L"games 100%PATH% & %ORVANE_NO_SUCH%\\mednafen_p1\\";
    MakeFolder(p1 + L"games\\");
    WriteBytes(p1 + L"games\\game.cue", "FILE \"game.bin\" BINARY\r\n");
    InstallStandIn(p1 + L"mednafen_p1.exe");
    WriteBytes(program_ + L"config.ini", "\xEF\xBB\xBF\r\nDownloadsFolder = " + ToUtf8(downloads_) +
                                             "\r\nP1Folder = " + ToUtf8(p1) +
                                             "\r\nOpenBrowserOnStart = 0\r\nCheckRom = 1\r\n");
    StartLauncher();
    const struct {
        const wchar_t* name;
        const wchar_t* copy;
        const char* marker;
    } files[] = {
        {L"host_%PATH%.bat", L"host__PATH_.bat", "name-with-path-variable"},
        {L"join_%ORVANE_NO_SUCH%.bat", L"join__ORVANE_NO_SUCH_.bat", "name-with-no-variable"},
        {L"host with blanks.bat", L"host with blanks.bat", "name-with-blanks"},
        {L"join & co.bat", L"join & co.bat", "name-with-ampersand"},
        {L"host ^caret.bat", L"host ^caret.bat", "name-with-caret"},
        {L"join !bang!.bat", L"join !bang!.bat", "name-with-bangs"},
        {L"host (1).bat", L"host (1).bat", "name-with-parentheses"},
        {L"join 'quoted'.bat", L"join 'quoted'.bat", "name-with-apostrophes"},
        {L"host_матч.bat", L"host_матч.bat", "name-in-cyrillic"},
    };
    const auto toP1 = [](const wchar_t* name) {
        return std::wstring_view(name).starts_with(L"host");
    };
    // All at once: they settle together, and start one after the other.
    for (const auto& file : files) {
        Download(file.name,
                 LobbyFile(toP1(file.name) ? "mednafen_p1.exe" : "mednafen_p2.exe", file.marker));
    }
    for (const auto& file : files) {
        SCOPED_TRACE(file.marker);
        const std::wstring emulator =
            toP1(file.name) ? p1 + L"mednafen_p1.exe" : program_ + L"mednafen_p2\\mednafen_p2.exe";
        EXPECT_TRUE(WaitUntil([&] { return StartsWith(StandInRecord(emulator), file.marker) > 0; },
                              3 * kTickMs));
        EXPECT_TRUE(FileExists((toP1(file.name) ? p1 : program_ + L"mednafen_p2\\") + file.copy));
    }
    Download(L"join_marker.bat", LobbyFile("mednafen_p2.exe", "sync"));
    ASSERT_TRUE(WaitUntil([&] { return StartsWith(P2Record(), "sync") > 0; }));
    const std::string records = StandInRecord(p1 + L"mednafen_p1.exe") + P2Record();
    for (const auto& file : files) {
        EXPECT_EQ(StartsWith(records, file.marker), 1) << file.marker;
        EXPECT_TRUE(WaitUntil([&] { return !FileExists(PathOf(file.name)); })) << file.marker;
    }
    EXPECT_EQ(StandInRecord(program_ + L"mednafen_p1\\mednafen_p1.exe"), "");
    EXPECT_FALSE(MessageBox(0).has_value());
}

// A script moves thousands of .bat files into the folder as fast as it can, three lobby files
// among them: more records than the platform keeps may come between two reads. Each lobby
// file starts once, and nothing else happens.
TEST_F(WatcherE2eTest, ThreeLobbyFilesAmongFiveThousandOthersStartOnceEach) {
    constexpr int kOthers = 5000;
    const std::wstring staging = root_ / L"staging\\";  // same volume: each move is a rename
    MakeFolder(staging);
    std::vector<std::wstring> names;
    for (int i = 0; i < kOthers; ++i) {
        names.push_back(L"match_" + std::to_wstring(100000 + i) + L".bat");
        WriteBytes(staging + names.back(), "@echo off\r\necho no role here\r\n");
    }
    const struct {
        const wchar_t* name;
        const char* executable;
        const char* marker;
        std::size_t at;
    } lobbyFiles[] = {
        {L"host_storm_first.bat", "mednafen_p1.exe", "storm-first", 0},
        {L"join_storm_middle.bat", "mednafen_p2.exe", "storm-middle", kOthers / 2},
        {L"host_storm_last.bat", "mednafen_p1.exe", "storm-last", kOthers + 2},
    };
    for (const auto& lobby : lobbyFiles) {
        WriteBytes(staging + lobby.name, LobbyFile(lobby.executable, lobby.marker));
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(lobby.at), lobby.name);
    }
    StartLauncher();

    for (const std::wstring& name : names)
        ASSERT_TRUE(::MoveFileW((staging + name).c_str(), PathOf(name).c_str())) << ToUtf8(name);
    for (const auto& lobby : lobbyFiles) {
        EXPECT_TRUE(
            WaitUntil([&] { return StartsWith(P1Record() + P2Record(), lobby.marker) > 0; }, 30000))
            << lobby.marker;
    }

    DropMarkerAndWaitForIt("sync");
    const std::string records = P1Record() + P2Record();
    for (const auto& lobby : lobbyFiles) {
        EXPECT_EQ(StartsWith(records, lobby.marker), 1) << lobby.marker;
        EXPECT_FALSE(FileExists(PathOf(lobby.name))) << lobby.marker;
    }
    EXPECT_EQ(StartsWith(records, "\n\n"), 4);  // the three and the marker: no other start
    EXPECT_EQ(FolderEntries(downloads_).size(), static_cast<std::size_t>(kOthers));
    EXPECT_EQ(StandInRecord(program_ + L"cmd.exe"), "");
    EXPECT_FALSE(MessageBox(0).has_value());
}

// The first listing of a large folder runs beside the window: a match downloaded while it runs
// starts once, and the lobby files that lay there at the start never do.
TEST_F(WatcherE2eTest, ALargeFolderAtStartStartsOnlyWhatCameAfterTheStart) {
    constexpr int kOthers = 3000;
    for (int i = 0; i < kOthers; ++i) {
        WriteBytes(PathOf(L"lobby_" + std::to_wstring(100000 + i) + L".bat"),
                   "@echo off\r\necho no role here\r\n");
    }
    for (int i = 0; i < 3; ++i) {
        Download(L"host_old_" + std::to_wstring(i) + L".bat",
                 LobbyFile("mednafen_p1.exe", "old-file"));
    }
    const std::wstring staging = root_ / L"staging\\";
    MakeFolder(staging);
    WriteBytes(staging + L"host_new.bat", LobbyFile("mednafen_p1.exe", "new-file"));
    StartLauncher();
    ASSERT_TRUE(::MoveFileW((staging + L"host_new.bat").c_str(), PathOf(L"host_new.bat").c_str()));

    ASSERT_TRUE(WaitForP1Start("new-file"));
    DropMarkerAndWaitForIt("sync");
    EXPECT_EQ(StartsWith(P1Record(), "new-file"), 1);
    EXPECT_EQ(StartsWith(P1Record(), "old-file"), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(FileExists(PathOf(L"host_old_" + std::to_wstring(i) + L".bat")));
    EXPECT_FALSE(MessageBox(0).has_value());
}

// On Windows 10, where the browser recorded no address for a download (a private window, a
// page that made the file itself), the player is asked, and only that file waits: No keeps it
// and starts nothing, Yes starts it once. A note in UTF-16 that names another site is refused.
TEST_F(WatcherE2eTest, AnUnrecordedOriginIsAskedAboutAndAForeignUtf16NoteRefused) {
    // Only this test's launcher is told so: others started meanwhile stay on Windows 7.
    const std::wstring launcherName = LauncherNameOfItsOwn();
    const WineReportsWindows10 windows10(launcherName);
    launcher_.UseInstalledName(launcherName);
    StartLauncher();
    const std::string hidden = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=about:internet\r\n";
    const auto answer = [&](const wchar_t* name, const char* executable, const char* marker,
                            int button) {
        WriteBytes(PathOf(name) + L":Zone.Identifier", hidden);
        Download(name, LobbyFile(executable, marker));
        const auto box = MessageBox(3 * kTickMs);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->title, L"Запустить матч?");
        EXPECT_NE(box->text.find(name), std::wstring::npos);
        ::PostMessageW(box->window, WM_COMMAND, static_cast<WPARAM>(button), 0);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }, 5000));
    };
    answer(L"host_private.bat", "mednafen_p1.exe", "asked-no", IDNO);
    answer(L"join_private.bat", "mednafen_p2.exe", "asked-yes", IDYES);
    ASSERT_TRUE(WaitUntil([&] { return StartsWith(P2Record(), "asked-yes") > 0; }, 3 * kTickMs));

    // UTF-16 with its byte-order mark, as some programs write the note.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("[ZoneTransfer]\r\nZoneId=3\r\n"
                                    "HostUrl=https://attacker.test/host_utf16.bat\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    WriteBytes(PathOf(L"host_utf16.bat:Zone.Identifier"), utf16);
    Download(L"host_utf16.bat", LobbyFile("mednafen_p1.exe", "foreign-utf16"));
    const auto refused = MessageBox(3 * kTickMs);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->title, L"Файл не из лобби");
    EXPECT_NE(refused->text.find(L"attacker.test"), std::wstring::npos);
    PressOk(refused->window);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(refused->window); }, 5000));

    DropMarkerAndWaitForIt("sync");
    EXPECT_EQ(StartsWith(P1Record(), "asked-no"), 0);
    EXPECT_EQ(StartsWith(P2Record(), "asked-yes"), 1);
    EXPECT_EQ(StartsWith(P1Record(), "foreign-utf16"), 0);
    EXPECT_TRUE(FileExists(PathOf(L"host_private.bat")));
    EXPECT_FALSE(FileExists(PathOf(L"join_private.bat")));
    EXPECT_TRUE(FileExists(PathOf(L"host_utf16.bat")));
    EXPECT_FALSE(MessageBox(0).has_value());
}

}  // namespace
}  // namespace orvane::test
