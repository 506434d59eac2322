#include "lobby/lobby_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lobby/batch_analysis.h"
#include "runtime/unique_handles.h"
#include "settings/path_helpers.h"
#include "tests/support/file_fixtures.h"

namespace orvane::test {
namespace {

constexpr std::string_view kHostFile =
    "@echo off\r\nmednafen_p1.exe -connect 127.0.0.1 games\\game.cue\r\n";
constexpr std::string_view kJoinFile =
    "@echo off\r\nmednafen_p2.exe -connect 127.0.0.1 games\\game.cue\r\n";

// Opens the file as another program would, for as long as the object lives.
UniqueFile Hold(const std::wstring& path, DWORD share) {
    UniqueFile held(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(held) << ::GetLastError();
    return held;
}

// A downloads folder and both emulator copies, lobby files on their way under a clock the test
// sets, and a start that only records what it was asked to start.
class LobbyFilesTest : public ::testing::Test {
  public:
    LobbyFilesTest() {
        MakeFolder(downloads_);
        for (const std::wstring& folder : {p1_, p2_})
            MakeFolder(folder + L"games\\");
        WriteBytes(p1_ + L"mednafen_p1.exe", "MZ");
        WriteBytes(p2_ + L"mednafen_p2.exe", "MZ");
        WriteBytes(p1_ + L"games\\game.cue", "FILE");
        WriteBytes(p2_ + L"games\\game.cue", "FILE");
        settings_.DownloadsFolder = downloads_;
        settings_.P1Folder = p1_;
        settings_.P2Folder = p2_;
    }

    void Arrive(const std::wstring& name) {
        files_.Arrive(name, *SlotFromFileName(name), settings_, Heard());
    }
    // Moves the clock on, taking every step that falls due on the way when it falls due.
    void Pass(Milliseconds ms) {
        const Milliseconds until = now_ + ms;
        for (std::optional<Milliseconds> due = files_.NextDue(); due && *due <= until;
             due = files_.NextDue()) {
            now_ = std::max(now_, *due);
            files_.Step(settings_, Heard());
        }
        now_ = until;
    }
    FileEndHandler Heard() {
        return [this](const FileEnd& end) { ends_.push_back(end); };
    }
    // The results heard, in order.
    std::vector<DispatchResult> Results() const {
        std::vector<DispatchResult> results;
        for (const FileEnd& end : ends_) {
            if (end.stage != FileStage::Forgotten)
                results.push_back(end.outcome.result);
        }
        return results;
    }

    std::wstring PathOf(std::wstring_view name) const { return downloads_ + std::wstring(name); }

    TempFolder root_;
    const std::wstring downloads_ = root_ / L"Downloads\\";
    const std::wstring p1_ = root_ / L"mednafen_p1\\";
    const std::wstring p2_ = root_ / L"mednafen_p2\\";
    Settings settings_;
    Milliseconds now_ = 1'000'000;
    std::vector<FileEnd> ends_;
    std::vector<std::wstring> starts_;
    bool starts = true;
    LobbyFiles files_{{},
                      [this] { return now_; },
                      [this](std::wstring_view copy, std::wstring_view) {
                          starts_.emplace_back(copy);
                          return StartedBatch{starts, {}, {}};
                      }};
};

TEST_F(LobbyFilesTest, AGoodFileSettlesThenLaunchesAndHostAndJoinTogetherLaunchTogether) {
    WriteBytes(PathOf(L"host_a.bat"), kHostFile);
    WriteBytes(PathOf(L"join_a.bat"), kJoinFile);
    Arrive(L"host_a.bat");
    Arrive(L"join_a.bat");
    EXPECT_EQ(files_.NextDue(), now_ + kSettleMs);
    Pass(kSettleMs - 1);
    EXPECT_TRUE(starts_.empty());
    Pass(1);
    EXPECT_EQ(starts_, (std::vector<std::wstring>{p1_ + L"host_a.bat", p2_ + L"join_a.bat"}));
    EXPECT_EQ(Results(), (std::vector{DispatchResult::Launched, DispatchResult::Launched}));
    EXPECT_FALSE(FileExists(PathOf(L"host_a.bat")));
    EXPECT_EQ(ReadBytes(p1_ + L"host_a.bat"), kHostFile);
    EXPECT_FALSE(files_.NextDue());
}

// A read that another program refuses (a scanner's hold) is no verdict: the file waits and is
// looked at again until it is free, at every open up to its copy; the wait counts from the
// first time it was found waiting.
TEST_F(LobbyFilesTest, AFileHeldAtAnyOpenWaitsAndLaunchesOnceFree) {
    const std::wstring path = PathOf(L"host_scanned.bat");
    WriteBytes(path, kHostFile);
    const Milliseconds arrived = now_;
    {
        const UniqueFile scanner = Hold(path, FILE_SHARE_READ);
        Arrive(L"host_scanned.bat");
        EXPECT_EQ(files_.NextDue(), now_ + kLookAgainMs);
        Pass(3000);
    }
    EXPECT_TRUE(ends_.empty());
    Pass(kLookAgainMs);  // looked at, free: it settles
    {
        const UniqueFile exclusive = Hold(path, 0);
        Pass(kSettleMs);  // held at the end of its settle: it waits again
        EXPECT_TRUE(starts_.empty());
        Pass(kLongestWaitMs - (now_ - arrived) - 1);
        EXPECT_TRUE(ends_.empty());
    }
    Pass(kLookAgainMs + kSettleMs);
    EXPECT_EQ(starts_.size(), 1u);
    EXPECT_EQ(Results(), std::vector{DispatchResult::Launched});
}

// Held all of ten seconds from the first look: the player is told, the download stays, and it
// never starts later by itself.
TEST_F(LobbyFilesTest, AFileHeldForTheWholeWaitIsToldAndNeverStartsLater) {
    const std::wstring path = PathOf(L"join_held.bat");
    WriteBytes(path, kJoinFile);
    {
        const UniqueFile scanner = Hold(path, FILE_SHARE_READ);
        Arrive(L"join_held.bat");
        Pass(kLongestWaitMs - 1);
        EXPECT_TRUE(ends_.empty());
        Pass(kLookAgainMs);
    }
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0].stage, FileStage::Told);
    EXPECT_EQ(ends_[0].outcome, (DispatchOutcome{DispatchResult::HeldByAnotherProgram, p2_, L"",
                                                 L"join_held.bat", L""}));
    ASSERT_TRUE(ends_[0].stays);
    Pass(5000);
    EXPECT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(starts_.empty());
    EXPECT_EQ(ReadBytes(path), kJoinFile);
}

// Left empty under its final name while the browser writes elsewhere: it waits, and starts
// once filled; one that stays empty is judged as it is after ten seconds.
TEST_F(LobbyFilesTest, AnEmptyFileWaitsForItsContentThenIsJudgedAsItIs) {
    WriteBytes(PathOf(L"host_filled.bat"), "");
    WriteBytes(PathOf(L"host_empty.bat"), "");
    Arrive(L"host_filled.bat");
    Arrive(L"host_empty.bat");
    Pass(5000);
    WriteBytes(PathOf(L"host_filled.bat"), kHostFile);
    Pass(kLookAgainMs + kSettleMs);
    EXPECT_EQ(starts_, std::vector<std::wstring>{p1_ + L"host_filled.bat"});
    Pass(kLongestWaitMs);
    EXPECT_EQ(Results(), (std::vector{DispatchResult::Launched, DispatchResult::NoExecutableLine}));
    EXPECT_EQ(ends_[1].outcome.fileName, L"host_empty.bat");
}

// A scanner that holds the download without letting it be deleted delays only the delete: the
// match runs, the delete is tried again, and after ten seconds the download stays.
TEST_F(LobbyFilesTest, ADownloadHeldAtItsDeleteIsTriedAgainThenKept) {
    for (const bool releasedInTime : {true, false}) {
        SCOPED_TRACE(releasedInTime ? "released in time" : "held throughout");
        ends_.clear();
        starts_.clear();
        const std::wstring path = PathOf(L"host_kept.bat");
        WriteBytes(path, kHostFile);
        Arrive(L"host_kept.bat");
        {
            const UniqueFile scanner = Hold(path, FILE_SHARE_READ);
            Pass(kSettleMs);
            EXPECT_EQ(starts_.size(), 1u);
            EXPECT_TRUE(ends_.empty());
            Pass(releasedInTime ? 3000 : kLongestWaitMs);
        }
        Pass(kLookAgainMs);
        EXPECT_EQ(Results(), std::vector{releasedInTime ? DispatchResult::Launched
                                                        : DispatchResult::LaunchedDownloadKept});
        EXPECT_EQ(FileExists(path), !releasedInTime);
        EXPECT_EQ(ends_.back().stays.has_value(), !releasedInTime);
        EXPECT_EQ(starts_.size(), 1u);
        ::DeleteFileW(path.c_str());
    }
}

TEST_F(LobbyFilesTest, AFileGoneInAnyStageIsForgottenWithoutAWord) {
    const std::wstring path = PathOf(L"host_gone.bat");
    WriteBytes(path, kHostFile);
    Arrive(L"host_gone.bat");
    ::DeleteFileW(path.c_str());
    Pass(kSettleMs);
    WriteBytes(path, "");
    Arrive(L"host_gone.bat");
    ::DeleteFileW(path.c_str());
    Pass(kLookAgainMs);
    Arrive(L"host_never_there.bat");
    ASSERT_EQ(ends_.size(), 3u);
    for (const FileEnd& end : ends_)
        EXPECT_EQ(end.stage, FileStage::Forgotten);
    EXPECT_TRUE(starts_.empty());
    EXPECT_FALSE(files_.NextDue());
}

// At the end of its settle a file is checked again from the start when the settings it was
// checked with changed, or another file took its name.
TEST_F(LobbyFilesTest, ASettleEndsInAFreshCheckWhenTheSettingsOrTheFileChanged) {
    const struct {
        const char* name;
        void (*meanwhile)(LobbyFilesTest& t);
        DispatchOutcome told;
    } cases[] = {
        {"another emulator folder",
         [](LobbyFilesTest& t) { t.settings_.P1Folder = t.root_ / L"elsewhere\\"; },
         {DispatchResult::ExecutableMissing, {}, L"mednafen_p1.exe", {}, {}}},
        {"the ROM check turned on, the ROM missing",
         [](LobbyFilesTest& t) {
             ::DeleteFileW((t.p1_ + L"games\\game.cue").c_str());
             t.settings_.CheckRom = 1;
         },
         {DispatchResult::RomMissing, {}, L"mednafen_p1.exe", {}, {}}},
        {"another file under the name",
         [](LobbyFilesTest& t) {
             WriteBytes(t.PathOf(L"host_change.bat"), "@echo off\r\necho no emulator here\r\n");
         },
         {DispatchResult::NoExecutableLine, {}, L"", {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.P1Folder = p1_;
        settings_.CheckRom = 0;
        WriteBytes(p1_ + L"games\\game.cue", "FILE");
        ends_.clear();
        WriteBytes(PathOf(L"host_change.bat"), kHostFile);
        Arrive(L"host_change.bat");
        c.meanwhile(*this);
        Pass(kSettleMs);
        ASSERT_EQ(ends_.size(), 1u);
        DispatchOutcome told = c.told;
        told.emulatorFolder = WithTrailingBackslash(settings_.P1Folder);
        told.fileName = L"host_change.bat";
        EXPECT_EQ(ends_[0].outcome, told);
        EXPECT_EQ(ends_[0].stage, FileStage::Told);
        EXPECT_TRUE(starts_.empty());
    }
}

}  // namespace
}  // namespace orvane::test
