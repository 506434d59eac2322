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

// Puts another file under the name at once, as a browser's replacing rename does: the old file
// and the new one are never the same file, whatever numbers the file system hands out again.
void Replace(const std::wstring& path, std::string_view bytes) {
    const std::wstring fresh = path + L".part";
    WriteBytes(fresh, bytes);
    ASSERT_TRUE(::MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        << ::GetLastError();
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

    void Arrive(const std::wstring& name, const std::wstring& folder = {}) {
        files_.Arrive(folder.empty() ? downloads_ : folder, name, *SlotFromFileName(name),
                      settings_, Heard());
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
            if (end.way != WayEnd::Forgotten)
                results.push_back(end.outcome.result);
        }
        return results;
    }

    std::wstring PathOf(std::wstring_view name) const { return downloads_ + std::wstring(name); }

    // A file that arrives and starts at the end of its settle while a scanner keeps its
    // download from being deleted: it is left in its delete's retries.
    void LaunchWhileAScannerHoldsIt(const std::wstring& name, std::string_view bytes) {
        WriteBytes(PathOf(name), bytes);
        Arrive(name);
        const UniqueFile scanner = Hold(PathOf(name), FILE_SHARE_READ);
        Pass(kSettleMs);
    }

    TempFolder root_;
    const std::wstring downloads_ = root_ / L"Downloads\\";
    const std::wstring p1_ = root_ / L"mednafen_p1\\";
    const std::wstring p2_ = root_ / L"mednafen_p2\\";
    Settings settings_;
    Milliseconds now_ = 1'000'000;
    std::vector<FileEnd> ends_;
    std::vector<std::wstring> starts_;
    bool starts = true;
    // What the look finds is made worse than the real look's where a test says so: no
    // identity, or access denied (which Wine, and a root user, cannot be made to give).
    bool lookReadsNoIdentity_ = false;
    std::vector<std::wstring> asked_;  // the files the player was asked about, in order
    bool lookDenied_ = false;
    bool volumeKeepsNotes_ = false;
    LobbyFiles files_{
        {{L"lobby.example.org", {}},
         WindowsGeneration::Windows10OrLater,
         [this](std::wstring_view) { return volumeKeepsNotes_; }},
        {.clock = [this] { return now_; },
         .start =
             [this](std::wstring_view copy, std::wstring_view) {
                 starts_.emplace_back(copy);
                 return StartedBatch{starts, {}, {}};
             },
         .look =
             [this](const CheckBasis& basis, std::wstring_view name, EmulatorCopy copy) {
                 FileLook look = LookAtLobbyFile(basis, name, copy);
                 if (lookReadsNoIdentity_)
                     look.identity.reset();
                 if (lookDenied_ && look.result != LookResult::Gone)
                     look = {LookResult::Denied, copy, basis, {}, {}};
                 return look;
             },
         .ask = [this](const LobbyFile& file,
                       const DispatchOutcome&) { asked_.push_back(file.name); }}};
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
    EXPECT_EQ(ends_[0].way, WayEnd::Told);
    EXPECT_EQ(ends_[0].outcome, (DispatchOutcome{DispatchResult::HeldByAnotherProgram, p2_, L"",
                                                 L"join_held.bat", L"", std::nullopt}));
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
        EXPECT_EQ(end.way, WayEnd::Forgotten);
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
         {DispatchResult::ExecutableMissing, {}, L"mednafen_p1.exe", {}, {}, {}}},
        {"the ROM check turned on, the ROM missing",
         [](LobbyFilesTest& t) {
             ::DeleteFileW((t.p1_ + L"games\\game.cue").c_str());
             t.settings_.CheckRom = 1;
         },
         {DispatchResult::RomMissing, {}, L"mednafen_p1.exe", {}, {}, {}}},
        {"another file under the name",
         [](LobbyFilesTest& t) {
             WriteBytes(t.PathOf(L"host_change.bat"), "@echo off\r\necho no emulator here\r\n");
         },
         {DispatchResult::NoExecutableLine, {}, L"", {}, {}, {}}},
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
        EXPECT_EQ(ends_[0].way, WayEnd::Told);
        EXPECT_TRUE(starts_.empty());
    }
}

// A look that cannot read which file it opened does not leave the file looping: the launch
// checks again what the handle it keeps for the copy reads, and starts it once.
TEST_F(LobbyFilesTest, AFileWhoseIdentityTheLookCannotReadIsCheckedThroughTheCopysHandle) {
    lookReadsNoIdentity_ = true;
    WriteBytes(PathOf(L"host_noid.bat"), kHostFile);
    WriteBytes(PathOf(L"join_noid.bat"), "@echo off\r\necho no emulator\r\n");
    Arrive(L"host_noid.bat");
    Pass(kSettleMs);
    EXPECT_EQ(starts_, std::vector<std::wstring>{p1_ + L"host_noid.bat"});
    EXPECT_EQ(Results(), std::vector{DispatchResult::Launched});
    EXPECT_FALSE(FileExists(PathOf(L"host_noid.bat")));
    // Its check is made again too: a file that names nothing is not started.
    Arrive(L"join_noid.bat");
    Pass(kSettleMs);
    EXPECT_EQ(Results(), (std::vector{DispatchResult::Launched, DispatchResult::NoExecutableLine}));
    EXPECT_EQ(starts_.size(), 1u);
    EXPECT_FALSE(files_.NextDue());
}

// Access denied is told as what it is: a file refused to this program (being deleted, or not
// ours to read) waits like a held one and is then told that it could not be read; what cannot
// be opened for good is told so at once. Neither is told that it names no executable.
TEST_F(LobbyFilesTest, AFileRefusedToTheLauncherIsToldItCouldNotBeRead) {
    WriteBytes(PathOf(L"host_denied.bat"), kHostFile);
    lookDenied_ = true;
    Arrive(L"host_denied.bat");
    EXPECT_EQ(files_.NextDue(), now_ + kLookAgainMs);
    Pass(kLongestWaitMs - 1);
    EXPECT_TRUE(ends_.empty());
    Pass(kLookAgainMs);
    EXPECT_EQ(Results(), std::vector{DispatchResult::Unreadable});
    EXPECT_TRUE(ends_[0].stays);
    lookDenied_ = false;

    MakeFolder(PathOf(L"join_folder.bat"));
    Arrive(L"join_folder.bat");
    EXPECT_EQ(Results(), (std::vector{DispatchResult::Unreadable, DispatchResult::Unreadable}));
    EXPECT_TRUE(starts_.empty());
    EXPECT_FALSE(files_.NextDue());
}

// Whatever happens under its name, a file's way before its launch ends within 30 s of its
// arrival: replaced again and again, it is told once; replaced a few times and then left
// alone, the last one starts once.
TEST_F(LobbyFilesTest, AFileThatKeepsChangingEndsWithinTheWaysBound) {
    const std::wstring path = PathOf(L"host_busy.bat");
    WriteBytes(path, kHostFile);
    const Milliseconds arrived = now_;
    Arrive(L"host_busy.bat");
    for (int round = 1; now_ - arrived < kLongestWayMs + 2000; ++round) {
        Pass(400);
        Replace(path, std::string(kHostFile) +
                          std::string(static_cast<std::size_t>(round % 3 + 1), '\n'));
    }
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0].way, WayEnd::Told);
    EXPECT_EQ(ends_[0].outcome.result, DispatchResult::ChangedUnderItsName);
    EXPECT_TRUE(ends_[0].stays);
    EXPECT_TRUE(starts_.empty());
    EXPECT_FALSE(files_.NextDue());

    ends_.clear();
    const std::wstring calm = PathOf(L"join_calm.bat");
    WriteBytes(calm, kJoinFile);
    Arrive(L"join_calm.bat");
    for (int round = 1; round <= 3; ++round) {
        Pass(400);
        Replace(calm, std::string(kJoinFile) + std::string(static_cast<std::size_t>(round), ' '));
    }
    Pass(5000);
    EXPECT_EQ(starts_, std::vector<std::wstring>{p2_ + L"join_calm.bat"});
    EXPECT_EQ(Results(), std::vector{DispatchResult::Launched});
}

// Only the launched file is deleted, and only unchanged: a new download under its name during
// the delete's retries is not deleted but sets out as a match of its own; a download written
// since its copy stays and is not started again.
TEST_F(LobbyFilesTest, TheDeleteAfterALaunchTakesOnlyTheFileThatWasCopied) {
    const std::wstring retaken = PathOf(L"host_again.bat");
    const std::wstring touched = PathOf(L"join_touched.bat");
    WriteBytes(retaken, kHostFile);
    WriteBytes(touched, kJoinFile);
    Arrive(L"host_again.bat");
    Arrive(L"join_touched.bat");
    {
        const UniqueFile scanner1 = Hold(retaken, FILE_SHARE_READ);
        const UniqueFile scanner2 = Hold(touched, FILE_SHARE_READ);
        Pass(kSettleMs);
        EXPECT_EQ(starts_.size(), 2u);
        EXPECT_TRUE(ends_.empty());
    }
    Replace(retaken, std::string(kHostFile) + "rem the next match\r\n");
    {
        UniqueFile writer(::CreateFileW(touched.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(writer.get(), "rem\r\n", 5, &written, nullptr));
    }
    Pass(kLookAgainMs);
    ASSERT_EQ(ends_.size(), 2u);
    EXPECT_EQ(ends_[0].outcome.result, DispatchResult::Launched);
    EXPECT_EQ(ends_[1].outcome.result, DispatchResult::LaunchedDownloadKept);
    EXPECT_EQ(ends_[1].stays, ReadFileIdentity(touched));
    EXPECT_TRUE(FileExists(retaken));
    EXPECT_TRUE(FileExists(touched));

    Pass(kSettleMs + kLongestWaitMs);
    EXPECT_EQ(starts_,
              (std::vector<std::wstring>{p1_ + L"host_again.bat", p2_ + L"join_touched.bat",
                                         p1_ + L"host_again.bat"}));
    EXPECT_EQ(ReadBytes(p1_ + L"host_again.bat"),
              std::string(kHostFile) + "rem the next match\r\n");
    EXPECT_FALSE(FileExists(retaken));
    EXPECT_TRUE(FileExists(touched));
    EXPECT_EQ(Results().size(), 3u);
}

// Files on their way finish in the downloads folder they came from, whatever folder the
// settings name meanwhile: a settling file starts, a delete still tried goes on, and each is
// heard of.
TEST_F(LobbyFilesTest, FilesOnTheirWayFinishInTheFolderTheyCameFrom) {
    LaunchWhileAScannerHoldsIt(L"join_deleting.bat", kJoinFile);
    WriteBytes(PathOf(L"host_settling.bat"), kHostFile);
    Arrive(L"host_settling.bat");
    const std::wstring elsewhere = root_ / L"Elsewhere\\";
    MakeFolder(elsewhere);
    settings_.DownloadsFolder = elsewhere;
    EXPECT_TRUE(files_.Has(downloads_, L"host_settling.bat"));
    EXPECT_FALSE(files_.Has(elsewhere, L"host_settling.bat"));
    Pass(kSettleMs);
    EXPECT_EQ(starts_,
              (std::vector<std::wstring>{p2_ + L"join_deleting.bat", p1_ + L"host_settling.bat"}));
    EXPECT_EQ(Results(), (std::vector{DispatchResult::Launched, DispatchResult::Launched}));
    for (const FileEnd& end : ends_)
        EXPECT_EQ(end.folder, downloads_);
    EXPECT_FALSE(FileExists(PathOf(L"join_deleting.bat")));
    EXPECT_FALSE(FileExists(PathOf(L"host_settling.bat")));
}

// Closing the launcher starts nothing more: a settling or waiting file ends in a journal line
// of its own, and a download still to be deleted is tried once more.
TEST_F(LobbyFilesTest, ClosingStartsNothingAndEveryWayEndsHeardOf) {
    LaunchWhileAScannerHoldsIt(L"join_deleting.bat", kJoinFile);
    WriteBytes(PathOf(L"host_settling.bat"), kHostFile);
    WriteBytes(PathOf(L"host_waiting.bat"), "");
    Arrive(L"host_settling.bat");
    Arrive(L"host_waiting.bat");
    files_.Close(Heard());
    EXPECT_EQ(Results(), (std::vector{DispatchResult::Launched, DispatchResult::ClosedBeforeLaunch,
                                      DispatchResult::ClosedBeforeLaunch}));
    EXPECT_EQ(ends_[1].outcome.fileName, L"host_settling.bat");
    EXPECT_EQ(starts_, std::vector<std::wstring>{p2_ + L"join_deleting.bat"});
    EXPECT_FALSE(FileExists(PathOf(L"join_deleting.bat")));
    EXPECT_TRUE(FileExists(PathOf(L"host_settling.bat")));
    EXPECT_FALSE(files_.NextDue());
}

// A browser writes its note a moment after the download took its name: where the volume keeps
// notes, a file without one waits for it until 2 s after its arrival, and then runs as a file
// without a note; where it keeps none, nothing waits.
TEST_F(LobbyFilesTest, AFileWaitsForItsNoteWhereTheVolumeKeepsNotes) {
    volumeKeepsNotes_ = true;
    WriteBytes(PathOf(L"host_noted.bat"), kHostFile);
    WriteBytes(PathOf(L"join_unnoted.bat"), kJoinFile);
    const Milliseconds arrived = now_;
    Arrive(L"host_noted.bat");
    Arrive(L"join_unnoted.bat");
    Pass(1000);
    EXPECT_TRUE(starts_.empty());
    WriteBytes(PathOf(L"host_noted.bat:Zone.Identifier"),
               "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://attacker.test/host.bat\r\n");
    Pass(kLookAgainMs);
    EXPECT_EQ(Results(), std::vector{DispatchResult::ForeignOrigin});
    Pass(arrived + kLongestNoteWaitMs - now_ - 1);
    EXPECT_TRUE(starts_.empty());
    Pass(1);
    EXPECT_EQ(starts_, std::vector<std::wstring>{p2_ + L"join_unnoted.bat"});
    EXPECT_EQ(ends_.back().outcome.origin, OriginVerdict::NoNote);

    volumeKeepsNotes_ = false;
    WriteBytes(PathOf(L"host_plain.bat"), kHostFile);
    Arrive(L"host_plain.bat");
    Pass(kSettleMs);
    EXPECT_EQ(starts_.back(), p1_ + L"host_plain.bat");
    ::DeleteFileW(PathOf(L"host_noted.bat:Zone.Identifier").c_str());
}

// A file whose address the browser did not record waits for the player's answer, and only that
// file: yes starts it, no leaves it where it is; one never answered ends when the launcher
// closes. Nobody to ask starts nothing.
TEST_F(LobbyFilesTest, AFileOfUnrecordedOriginWaitsForThePlayersAnswer) {
    constexpr std::string_view kHidden = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=about:internet\r\n";
    for (const wchar_t* name : {L"host_yes.bat", L"join_no.bat", L"host_never.bat"}) {
        WriteBytes(PathOf(name), name[0] == L'j' ? kJoinFile : kHostFile);
        WriteBytes(PathOf(name) + L":Zone.Identifier", kHidden);
        Arrive(name);
    }
    WriteBytes(PathOf(L"join_meanwhile.bat"), kJoinFile);
    Pass(kSettleMs);
    EXPECT_EQ(asked_,
              (std::vector<std::wstring>{L"host_yes.bat", L"join_no.bat", L"host_never.bat"}));
    EXPECT_TRUE(starts_.empty());
    EXPECT_FALSE(files_.NextDue());
    Arrive(L"join_meanwhile.bat");
    Pass(kSettleMs);
    EXPECT_EQ(starts_, std::vector<std::wstring>{p2_ + L"join_meanwhile.bat"});

    files_.Answer(downloads_, L"host_yes.bat", true, settings_, Heard());
    EXPECT_EQ(starts_.back(), p1_ + L"host_yes.bat");
    EXPECT_EQ(ends_.back().outcome.result, DispatchResult::Launched);
    EXPECT_EQ(ends_.back().outcome.origin, OriginVerdict::Ask);
    files_.Answer(downloads_, L"join_no.bat", false, settings_, Heard());
    EXPECT_EQ(ends_.back().outcome.result, DispatchResult::OriginNotConfirmed);
    EXPECT_TRUE(ends_.back().stays);
    EXPECT_TRUE(FileExists(PathOf(L"join_no.bat")));
    files_.Answer(downloads_, L"join_no.bat", true, settings_, Heard());  // answered already
    EXPECT_EQ(starts_.size(), 2u);
    files_.Close(Heard());
    EXPECT_EQ(ends_.back().outcome.fileName, L"host_never.bat");
    EXPECT_EQ(ends_.back().outcome.result, DispatchResult::ClosedBeforeLaunch);
    EXPECT_EQ(asked_.size(), 3u);

    LobbyFiles unasked({{L"lobby.example.org", {}},
                        WindowsGeneration::Windows10OrLater,
                        [](std::wstring_view) { return false; }},
                       {.clock = [this] { return now_; },
                        .start =
                            [this](auto copy, auto) {
                                starts_.emplace_back(copy);
                                return StartedBatch{true, {}, {}};
                            }});
    unasked.Arrive(downloads_, L"host_never.bat", EmulatorCopy::P1, settings_, Heard());
    Pass(kSettleMs);
    unasked.Step(settings_, Heard());
    EXPECT_EQ(ends_.back().outcome.result, DispatchResult::OriginNotConfirmed);
    EXPECT_EQ(starts_.size(), 2u);
    for (const wchar_t* name : {L"host_yes.bat", L"join_no.bat", L"host_never.bat"})
        ::DeleteFileW((PathOf(name) + L":Zone.Identifier").c_str());
}

}  // namespace
}  // namespace orvane::test
