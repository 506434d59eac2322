#include "lobby/downloads_watcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/folder_change_reader.h"
#include "runtime/unique_handles.h"
#include "settings/settings.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/steered_changes.h"

namespace orvane::test {
namespace {

// A lobby file that passes its checks, and one that names no executable (told, it stays).
constexpr std::string_view kLobbyFile =
    "@echo off\r\nmednafen_p1.exe -connect 127.0.0.1 games\\game.cue\r\n";
constexpr std::string_view kBroken = "@echo off\r\necho no emulator here\r\n";

using Names = std::vector<std::wstring>;

// The names a bare platform listing of the folder returns for the pattern, in its order.
Names PlatformListing(const std::wstring& folder, const std::wstring& pattern) {
    Names names;
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((folder + pattern).c_str(), &data));
    if (!find)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(data.cFileName);
    } while (::FindNextFileW(find.get(), &data));
    return names;
}

// A downloads folder of its own, both emulator copies, and a watcher on the folder whose
// clock, listings, drive type, reports and starts the test steers. What the tests compare is
// which lobby files' ways ended in something the player hears of (a launch, or a message).
class DownloadsWatcherTest : public ::testing::Test {
  protected:
    DownloadsWatcherTest() {
        MakeFolder(downloads_);
        MakeFolder(p1_ + L"games\\");
        WriteBytes(p1_ + L"mednafen_p1.exe", "MZ");
        WriteBytes(p1_ + L"games\\game.cue", "FILE");
        settings_.DownloadsFolder = downloads_;
        settings_.P1Folder = p1_;
        settings_.P2Folder = p1_;
    }

    // Watches the folder from what it holds now, as the program does at its start: its
    // reports from now on, and a first listing, at once or (inBackground) on a thread the
    // test runs with RunListing.
    void Watch(bool inBackground = false) {
        steering_ = std::make_shared<ChangeSteering>();
        FolderWatchSeams seams;
        seams.clock = [this] { return now_; };
        seams.lister = [this](std::wstring_view folder, std::wstring_view pattern,
                              const EntryVisitor& visit) {
            ++listings_;
            if (beforeListing_)
                std::exchange(beforeListing_, nullptr)();
            if (!reach_)
                return ListFolder(folder, pattern, visit);
            // Hands on at most `reach_` entries of the real folder, and fails when it stopped
            // early.
            std::size_t handed = 0;
            bool stopped = false;
            const ListingEnd end = ListFolder(folder, pattern, [&](const FolderEntry& entry) {
                if (handed == *reach_) {
                    stopped = true;
                    return;
                }
                ++handed;
                visit(entry);
            });
            return stopped ? ListingEnd::Failed : end;
        };
        if (driveType_)
            seams.driveType = [this](const wchar_t*) { return *driveType_; };
        seams.changes = std::make_unique<SteeredChanges>(steering_);
        watcher_.reset();
        seams.runListing = [this](std::function<void()> work) {
            listingWork_ = std::move(work);
            return UniqueKernelHandle();
        };
        watcher_.emplace(settings_.DownloadsFolder, files_, std::move(seams));
        if (inBackground) {
            watcher_->ListInBackground(settings_);
        } else {
            watcher_->Tick(settings_, nullptr);
        }
    }
    // The listing in the background runs now; what it found is taken with the reports before
    // it, as the program takes it once the listing's event is signalled.
    Names RunListing() {
        std::exchange(listingWork_, nullptr)();
        EXPECT_EQ(::WaitForSingleObject(watcher_->ListingDone(), 0), WAIT_OBJECT_0);
        Names heard;
        watcher_->TakeListing(settings_, Hearing(heard));
        Settle(heard);
        return heard;
    }

    OutcomeHandler Hearing(Names& heard) {
        return [&heard](const DispatchOutcome& outcome, Milliseconds) {
            heard.push_back(outcome.fileName);
        };
    }
    // What the program's loop does between two ticks and at a tick: the changes the folder
    // reported are taken, the timer's tick runs, and the files on their way take their steps
    // until each has settled. The names whose way ended in a launch or a message, in order.
    Names Tick() {
        Names heard;
        TakeReported(heard);
        watcher_->Tick(settings_, Hearing(heard));
        Settle(heard);
        return heard;
    }
    // The platform reports that it lost its reports, once what the test did has been read
    // (when it did anything).
    Names LoseReports() {
        (void)::WaitForSingleObject(watcher_->ChangeEvent(), 300);
        steering_->lose = 1;
        return TakeChanges();
    }
    // Takes what the folder reported (or the test scripted) once.
    Names TakeChanges() {
        Names heard;
        watcher_->TakeChanges(settings_, Hearing(heard));
        Settle(heard);
        return heard;
    }
    void Settle(Names& heard) {
        for (int step = 0; step < 4; ++step) {
            now_ += kLookAgainMs;
            watcher_->Step(settings_, Hearing(heard));
        }
    }
    // Hands the watcher every change the folder has reported so far: the records come a
    // moment after the change, and a marker file made now is reported after all of them.
    void TakeReported(Names& heard) {
        if (steering_->deaf || !watcher_->ChangeEvent() ||
            ::GetFileAttributesW(downloads_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return;
        const std::wstring marker = L"sync_" + std::to_wstring(++syncs_) + L".txt";
        WriteBytes(PathOf(marker), "x");
        // A watch that follows a folder moved away never sees the marker: it gives up after
        // a second without reports.
        for (ULONGLONG lastBatch = ::GetTickCount64();
             watcher_->ChangeEvent() && ::GetTickCount64() - lastBatch < 1000;) {
            if (::WaitForSingleObject(watcher_->ChangeEvent(), 50) != WAIT_OBJECT_0)
                continue;
            lastBatch = ::GetTickCount64();
            watcher_->TakeChanges(settings_, Hearing(heard));
            const Names& passed = steering_->passedOn;
            if (std::find(passed.begin(), passed.end(), marker) != passed.end())
                return;
        }
    }

    std::wstring PathOf(std::wstring_view name) const { return downloads_ + std::wstring(name); }
    void Download(std::wstring_view name, std::string_view bytes = kLobbyFile) {
        WriteBytes(PathOf(name), bytes);
    }
    void Remove(std::wstring_view name) { ::DeleteFileW(PathOf(name).c_str()); }
    void Move(const std::wstring& from, const std::wstring& to) {
        ASSERT_TRUE(::MoveFileW(from.c_str(), to.c_str())) << ::GetLastError();
    }

    TempFolder root_;
    const std::wstring downloads_ = root_ / L"My Downloads\\";
    const std::wstring p1_ = root_ / L"mednafen_p1\\";
    Settings settings_;
    Milliseconds now_ = 1'000'000;  // the watcher's clock
    int listings_ = 0;
    std::optional<std::size_t> reach_;     // how far each listing gets; all the way when unset
    std::optional<UINT> driveType_;        // what the platform says of the folder's drive
    std::function<void()> beforeListing_;  // done once, as the next listing begins
    std::shared_ptr<ChangeSteering> steering_;
    Names started_;
    // The lobby files on their way, which outlive a watcher.
    LobbyFiles files_{{},
                      {.clock = [this] { return now_; },
                       .start =
                           [this](std::wstring_view copy, std::wstring_view) {
                               started_.emplace_back(copy);
                               return StartedBatch{true, {}, {}};
                           }}};
    std::optional<DownloadsWatcher> watcher_;
    std::function<void()> listingWork_;  // a listing in the background, until the test runs it
    int syncs_ = 0;
};

TEST(HasBatExtension, TakesOnlyLongNamesEndingInBat) {
    const struct {
        const wchar_t* name;
        bool expected;
    } cases[] = {
        {L"host_1.bat", true}, {L"JOIN.BAT", true},    {L"lurker_2.Bat", true},
        {L".bat", true},       {L"host.batch", false}, {L"host.bat.txt", false},
        {L"host.ba", false},   {L"bat", false},        {L"hostbat", false},
        {L"", false},          {L"матч.bat", true},    {L"host.bat~", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasBatExtension(c.name), c.expected) << testing::PrintToString(c.name);
    }
}

TEST_F(DownloadsWatcherTest, FilesPresentAtTheStartNeverGoAndNewOnesGoOnce) {
    Download(L"host_old.bat");
    Download(L"join_failed_before.bat", kBroken);
    Watch();
    EXPECT_EQ(Tick(), Names{});

    Download(L"host_y.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_y.bat"});
    // Told once, it stays, and is not taken again.
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(LoseReports(), Names{});
    Download(L"join_z.bat");
    EXPECT_EQ(Tick(), Names{L"join_z.bat"});
    EXPECT_EQ(started_, Names{p1_ + L"join_z.bat"});
    EXPECT_FALSE(FileExists(PathOf(L"join_z.bat")));
}

// A file without a role token is no lobby file: it is never opened, never remembered and
// never heard of.
TEST_F(DownloadsWatcherTest, NewLobbyFilesBetweenTwoTicksAllGoInTheOrderTheyCame) {
    Download(L"host_old.bat");
    Watch();
    Download(L"join_b.bat", kBroken);
    Download(L"lobby.bat", kBroken);
    Download(L"host_a.bat", kBroken);
    Download(L"c.bat");
    EXPECT_EQ(Tick(), (Names{L"join_b.bat", L"host_a.bat"}));
    EXPECT_TRUE(started_.empty());
}

// When the reports were lost, the folder is listed at once: every new file goes once, in
// listing order. A flood of losses costs one listing per tick interval, not one each.
TEST_F(DownloadsWatcherTest, LostReportsLeadToAListingAtOnceAndAFloodToOnePerTick) {
    Download(L"host_old.bat");
    Watch();
    ASSERT_EQ(listings_, 1);
    Download(L"join_b.bat", kBroken);
    Download(L"host_a.bat", kBroken);
    Download(L"readme.txt");
    Download(L"host_c.bat", kBroken);
    Names expected;
    for (const auto& name : PlatformListing(downloads_, L"*.bat")) {
        if (name != L"host_old.bat")
            expected.push_back(name);
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(LoseReports(), expected);
    EXPECT_EQ(listings_, 2);

    // Lost again within the tick interval: the tick lists.
    Download(L"host_d.bat", kBroken);
    EXPECT_EQ(LoseReports(), Names{});
    EXPECT_EQ(listings_, 2);
    EXPECT_EQ(Tick(), Names{L"host_d.bat"});
    EXPECT_EQ(listings_, 3);

    now_ += kScanIntervalMs;
    Download(L"host_e.bat", kBroken);
    EXPECT_EQ(LoseReports(), Names{L"host_e.bat"});
    EXPECT_EQ(listings_, 4);
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 4);
}

TEST_F(DownloadsWatcherTest, FoldersAreSkipped) {
    MakeFolder(PathOf(L"host_z.bat\\"));
    Download(L"host_z.bat\\host.bat");
    Watch();
    MakeFolder(PathOf(L"host_w.bat\\"));
    EXPECT_EQ(Tick(), Names{});
    MakeFolder(PathOf(L"host_folder.bat\\"));
    EXPECT_EQ(LoseReports(), Names{});
}

TEST_F(DownloadsWatcherTest, NamesAreComparedCaseSensitively) {
    // A file deleted and downloaded again between two ticks: its removal and its arrival are
    // both reported, so it is new. A listing (after lost reports) can only compare names: it
    // takes it for new only when the name differs, if only in case.
    const struct {
        const wchar_t* before;
        const wchar_t* after;
        bool listed;
        Names heard;
    } cases[] = {
        {L"Host.bat", L"host.bat", false, {L"host.bat"}},
        {L"host.bat", L"HOST.BAT", false, {L"HOST.BAT"}},
        {L"host.bat", L"host.bat", false, {L"host.bat"}},
        {L"Host.bat", L"host.bat", true, {L"host.bat"}},
        {L"host.bat", L"HOST.BAT", true, {L"HOST.BAT"}},
        {L"host.bat", L"host.bat", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.before) + L" -> " + c.after +
                                            (c.listed ? L", listed" : L"")));
        Download(c.before, kBroken);
        Watch();
        Remove(c.before);
        Download(c.after, "@echo off\r\necho another match\r\n");
        EXPECT_EQ(c.listed ? LoseReports() : Tick(), c.heard);
        Remove(c.after);
    }
}

// The lobby may send the same name for the next match at once: a launch that took its
// download away leaves the name free, while a download that stays is never taken twice.
TEST_F(DownloadsWatcherTest, ANameIsNewAgainAtOnceWhenItsLaunchTookTheDownload) {
    Watch();
    Download(L"host.bat");
    EXPECT_EQ(Tick(), Names{L"host.bat"});
    // The next match under the same name, before any tick has seen the folder without it.
    Download(L"host.bat");
    EXPECT_EQ(Tick(), Names{L"host.bat"});
    EXPECT_EQ(started_.size(), 2u);

    Download(L"join.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join.bat"});
    EXPECT_EQ(LoseReports(), Names{});
    Remove(L"join.bat");
    EXPECT_EQ(Tick(), Names{});
    Download(L"join.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join.bat"});
}

// A browser's replacing rename, or a sync client, may report the same unchanged file as
// removed and added again, in a later read than its arrival: it is not new. Another file
// under the name is.
TEST_F(DownloadsWatcherTest, TheSameFileReportedAgainIsNotNewAnotherUnderItsNameIs) {
    Watch();
    Download(L"host_x.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_x.bat"});
    steering_->deaf = true;  // only the scripted reports from here on
    const auto added = NameChange{NameChangeKind::Added, L"host_x.bat", EntryKind::File};
    const auto removed = NameChange{NameChangeKind::Removed, L"host_x.bat", EntryKind::File};
    steering_->scripted.push_back(FolderChanges{false, {added}});
    steering_->scripted.push_back(FolderChanges{false, {removed, added}});
    steering_->scripted.push_back(FolderChanges{false, {removed}});
    steering_->scripted.push_back(FolderChanges{false, {added}});
    for (int take = 0; take < 4; ++take)
        EXPECT_EQ(TakeChanges(), Names{}) << take;

    Download(L"host_x.bat", "@echo off\r\necho the next match, also broken\r\n");
    steering_->scripted.push_back(FolderChanges{false, {removed, added}});
    EXPECT_EQ(TakeChanges(), Names{L"host_x.bat"});
    steering_->scripted.push_back(FolderChanges{false, {removed, added}});
    EXPECT_EQ(TakeChanges(), Names{});

    // A launch whose download stays is remembered with its file in the same way.
    settings_.DownloadsFolder = p1_;
    Watch();
    steering_->deaf = true;
    WriteBytes(p1_ + L"join_here.bat", kLobbyFile);
    const auto here = NameChange{NameChangeKind::Added, L"join_here.bat", EntryKind::File};
    steering_->scripted.push_back(FolderChanges{false, {here}});
    EXPECT_EQ(TakeChanges(), Names{L"join_here.bat"});
    steering_->scripted.push_back(FolderChanges{false, {here}});
    EXPECT_EQ(TakeChanges(), Names{});
    EXPECT_EQ(started_, Names{p1_ + L"join_here.bat"});
}

TEST_F(DownloadsWatcherTest, OnlyTheFilesThatLeftAreForgotten) {
    for (const wchar_t* name : {L"host_a.bat", L"host_b.bat", L"host_c.bat", L"host_d.bat"})
        Download(name, kBroken);
    Watch();
    Remove(L"host_b.bat");
    Remove(L"host_d.bat");
    Download(L"host_f.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_f.bat"});
    EXPECT_EQ(LoseReports(), Names{});

    Download(L"host_d.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_d.bat"});
    EXPECT_EQ(Tick(), Names{});
}

// A folder that goes away for a while (a drive that drops out, a sync tool) and comes back
// brings back nothing old: only what was put into it meanwhile is new.
TEST_F(DownloadsWatcherTest, AFolderThatComesBackHoldsNothingOldThatIsNew) {
    Download(L"host_1.bat", kBroken);
    Download(L"join_2.bat", kBroken);
    Watch();
    Download(L"host_failed.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_failed.bat"});

    const std::wstring moved = root_ / L"elsewhere\\";
    Move(downloads_, moved);
    EXPECT_EQ(Tick(), Names{});
    WriteBytes(moved + L"host_meanwhile.bat", kBroken);
    ::DeleteFileW((moved + L"join_2.bat").c_str());
    EXPECT_EQ(Tick(), Names{});

    Move(moved, downloads_);
    EXPECT_EQ(Tick(), Names{L"host_meanwhile.bat"});
    EXPECT_EQ(Tick(), Names{});
    Download(L"join_2.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join_2.bat"});

    // Watched while the path names no folder: a folder that comes later holds only new files.
    Move(downloads_, moved);
    Watch();
    EXPECT_EQ(Tick(), Names{});
    Move(moved, downloads_);
    Names heard = Tick();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
              (Names{L"host_1.bat", L"host_failed.bat", L"host_meanwhile.bat", L"join_2.bat"}));
}

// Another folder in the old one's place (deleted and made again, say by the browser's next
// download) holds only new files, whatever their names.
TEST_F(DownloadsWatcherTest, AnotherFolderInItsPlaceHoldsOnlyNewFiles) {
    Download(L"host_1.bat", kBroken);
    Watch();
    const std::wstring other = root_ / L"other\\";
    MakeFolder(other);
    WriteBytes(other + L"host_1.bat", kBroken);
    WriteBytes(other + L"join_2.bat", kBroken);

    Move(downloads_, root_ / L"old");
    EXPECT_EQ(Tick(), Names{});
    Move(other, downloads_);
    Names heard = Tick();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (Names{L"host_1.bat", L"join_2.bat"}));
    EXPECT_EQ(Tick(), Names{});
}

// A folder seen before holds nothing new that it held then, whichever folders stood at the
// path meanwhile; a folder whose names were dropped to keep the memory small comes back as
// it is, nothing in it new, until a listing has found what it holds.
TEST_F(DownloadsWatcherTest, AFolderSeenBeforeComesBackWithItsNamesOrAsItIs) {
    Download(L"host_pre.bat");
    Watch();
    Download(L"join_failed.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join_failed.bat"});
    const std::wstring first = root_ / L"first\\";
    Move(downloads_, first);
    EXPECT_EQ(Tick(), Names{});

    // Others stand at the path in turn, each seen by a tick; each holds only new files.
    std::vector<std::wstring> others;
    const auto standIn = [&](int i) {
        const std::wstring name = L"host_other_" + std::to_wstring(i) + L".bat";
        MakeFolder(downloads_);
        Download(name, kBroken);
        EXPECT_EQ(Tick(), Names{name});
        others.push_back(root_ / (L"other_" + std::to_wstring(i) + L"\\"));
        Move(downloads_, others.back());  // kept, so that each is another folder
        EXPECT_EQ(Tick(), Names{});
    };
    standIn(0);
    Move(first, downloads_);
    EXPECT_EQ(Tick(), Names{});
    Download(L"host_new.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_new.bat"});

    // Four others: the first folder's names are dropped. Back, it is taken as it is, with the
    // file put in while it was away; only what comes afterwards is new.
    Move(downloads_, first);
    for (int i = 1; i <= static_cast<int>(FolderMemory::kFoldersWithNames); ++i)
        standIn(i);
    WriteBytes(first + L"host_while_away.bat", kLobbyFile);
    Move(first, downloads_);
    EXPECT_EQ(Tick(), Names{});
    Download(L"join_after.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join_after.bat"});

    // The last of them is still known by its names: only what came meanwhile is new.
    Move(downloads_, first);
    WriteBytes(others.back() + L"join_while_away.bat", kBroken);
    Move(others.back(), downloads_);
    EXPECT_EQ(Tick(), Names{L"join_while_away.bat"});
    EXPECT_TRUE(started_.empty());
}

// A listing goes by the path: another folder put in the old one's place while it runs is not
// taken for the old one, neither to start what it holds nor to forget what the old one held.
TEST_F(DownloadsWatcherTest, AListingOfAnotherFolderThanTheOneLookedAtIsNotTakenForIt) {
    Download(L"host_pre.bat");
    Watch();
    const std::wstring other = root_ / L"other\\";
    const std::wstring away = root_ / L"away\\";
    MakeFolder(other);
    WriteBytes(other + L"join_other.bat", kBroken);
    beforeListing_ = [&] {
        Move(downloads_, away);
        Move(other, downloads_);
    };
    EXPECT_EQ(LoseReports(), Names{});
    EXPECT_EQ(Tick(), Names{L"join_other.bat"});  // listed as itself, at the tick
    Move(downloads_, other);
    Move(away, downloads_);
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(started_.empty());
}

// A listing that fails or stops part-way forgets nothing: names it did not reach are still
// known. The watcher's first listing, which takes what lies in the folder as it is, stays so
// until a listing completes: none of those files ever starts.
TEST_F(DownloadsWatcherTest, AListingThatStopsPartWayForgetsNothingAndASnapshotStaysOne) {
    for (const wchar_t* name : {L"host_a.bat", L"host_b.bat", L"host_c.bat", L"join_d.bat"})
        Download(name);
    reach_ = 1;
    Watch();
    reach_ = 2;
    EXPECT_EQ(Tick(), Names{});
    reach_ = 3;
    EXPECT_EQ(Tick(), Names{});
    // A file reported as it comes is new, even while the listings fall short.
    Download(L"host_reported.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_reported.bat"});
    reach_.reset();
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 5);
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 5);
    EXPECT_TRUE(started_.empty());

    // After lost reports, listings that stop short forget no known name either; a new file
    // goes once, by whichever listing reaches it first.
    Download(L"host_new.bat", kBroken);
    Remove(L"host_c.bat");
    const std::size_t files = PlatformListing(downloads_, L"*.bat").size();
    reach_ = 0;
    Names heard = LoseReports();
    for (std::size_t reach = 1; reach <= files; ++reach) {
        reach_ = reach;
        for (const std::wstring& name : Tick())
            heard.push_back(name);
    }
    EXPECT_EQ(heard, Names{L"host_new.bat"});
    Download(L"host_c.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_c.bat"});
}

TEST_F(DownloadsWatcherTest, LongNamesThatOnlyTheirShortNameMatchesAreNeverTaken) {
    Download(L"host.batch");
    Download(L"join.bat.txt");
    Watch();
    EXPECT_EQ(Tick(), Names{});
    Download(L"join.batch");
    Download(L"join.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join.bat"});
    EXPECT_EQ(LoseReports(), Names{});
}

// The names reported are handled as a listing would handle them.
TEST_F(DownloadsWatcherTest, OnlyReportedLobbyFilesWithALongNameEndingInBatAreTaken) {
    Download(L"host_known.bat", kBroken);
    Watch();
    steering_->deaf = true;  // the platform's own reports of these are left out
    Download(L"host.batch", kBroken);
    MakeFolder(PathOf(L"host_folder.bat\\"));
    Download(L"host_new.bat", kBroken);
    Download(L"lobby.bat", kBroken);
    const auto added = [](const wchar_t* name, EntryKind entry = EntryKind::File) {
        return NameChange{NameChangeKind::Added, name, entry};
    };
    const auto removed = [](const wchar_t* name) {
        return NameChange{NameChangeKind::Removed, name, EntryKind::File};
    };
    steering_->scripted.push_back(
        FolderChanges{false,
                      {added(L"host.batch"), added(L"host_folder.bat", EntryKind::Folder),
                       added(L"host_known.bat"), added(L"lobby.bat"), added(L"host_new.bat")}});
    EXPECT_EQ(TakeChanges(), Names{L"host_new.bat"});
    // A name that went is forgotten, whether or not it was known: back, it is new.
    Remove(L"host_known.bat");
    steering_->scripted.push_back(
        FolderChanges{false, {removed(L"host_known.bat"), removed(L"host_never.bat")}});
    EXPECT_EQ(TakeChanges(), Names{});
    Download(L"host_known.bat", kBroken);
    steering_->scripted.push_back(FolderChanges{false, {added(L"host_known.bat")}});
    EXPECT_EQ(TakeChanges(), Names{L"host_known.bat"});
}

// While the folder reports its names, no tick lists it: not for a new file, nor for one that
// waits to be complete, nor to let go of the folder and read it afresh.
TEST_F(DownloadsWatcherTest, ReportedNamesCostNoListing) {
    Download(L"host_old.bat");
    Watch();
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(Tick(), Names{});
    Download(L"host_new.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_new.bat"});

    // Two quiet ticks: the watch reads afresh, without a gap.
    const int starts = steering_->starts;
    Names none;
    watcher_->Tick(settings_, Hearing(none));
    watcher_->Tick(settings_, Hearing(none));
    EXPECT_EQ(none, Names{});
    EXPECT_GT(steering_->starts, starts);
    Download(L"host_late.bat", "");
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{});
    Download(L"host_late.bat");
    EXPECT_EQ(Tick(), Names{L"host_late.bat"});
    EXPECT_EQ(listings_, 1);
}

// Some virtual, cloud or filter drives report no change at all: a folder whose names changed
// since the last tick without a word is listed, so a new file there starts within one tick.
TEST_F(DownloadsWatcherTest, AFolderThatChangesWithoutAReportIsListedAtTheNextTick) {
    Download(L"host_old.bat");
    Watch();
    steering_->deaf = true;
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 1);
    Download(L"host_a.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_a.bat"});
    EXPECT_EQ(listings_, 2);
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 2);  // quiet: nothing to list
    Download(L"join_b.bat");
    EXPECT_EQ(Tick(), Names{L"join_b.bat"});
    EXPECT_EQ(Tick(), Names{});  // its download went without a word: listed, nothing new
    EXPECT_EQ(listings_, 4);
    EXPECT_EQ(started_, Names{p1_ + L"join_b.bat"});
}

// Reports from a network share depend on its server: such a folder is listed at every tick.
TEST_F(DownloadsWatcherTest, AFolderOnANetworkDriveIsListedEveryTick) {
    driveType_ = DRIVE_REMOTE;
    Download(L"host_old.bat");
    Watch();
    EXPECT_EQ(watcher_->ChangeEvent(), nullptr);
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 4);
    Download(L"host_a.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_a.bat"});
    EXPECT_EQ(listings_, 5);
}

// Under Wine a folder deleted while the launcher reads it lives on, empty, until it is let
// go of; the launcher lets go once the folder has been quiet for a tick.
TEST_F(DownloadsWatcherTest, ADeletedFolderIsLetGoOfAndAnotherInItsPlaceIsRead) {
    Download(L"host_old.bat", kBroken);
    Download(L"readme.txt");
    Watch();
    RemoveTree(downloads_);
    Names none;
    for (int tick = 0;
         tick < 3 && ::GetFileAttributesW(downloads_.c_str()) != INVALID_FILE_ATTRIBUTES; ++tick)
        watcher_->Tick(settings_, Hearing(none));
    EXPECT_EQ(none, Names{});
    EXPECT_EQ(::GetFileAttributesW(downloads_.c_str()), INVALID_FILE_ATTRIBUTES);

    MakeFolder(downloads_);
    Download(L"host_old.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"host_old.bat"});
    Download(L"join_new.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join_new.bat"});
}

// Chosen again as the downloads folder: what lies there now is old, but a file that was on
// its way finishes it, once.
TEST_F(DownloadsWatcherTest, ANewWatchTakesWhatLiesThereAsItIsAndLetsFilesOnTheirWayFinish) {
    Watch();
    Download(L"host_old.bat", kBroken);
    Watch();
    Download(L"host.bat", "");
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(watcher_->NextDue());
    Watch();
    EXPECT_TRUE(watcher_->NextDue());
    Download(L"host.bat");
    EXPECT_EQ(Tick(), Names{L"host.bat"});
    EXPECT_EQ(started_, Names{p1_ + L"host.bat"});
    EXPECT_FALSE(watcher_->NextDue());
    EXPECT_EQ(Tick(), Names{});
}

// At start the folder's reports come before its listing, which runs beside the window: a file
// reported meanwhile is new and goes once, whatever the listing finds; a file only the listing
// finds lay there at the start.
TEST_F(DownloadsWatcherTest, AtStartAReportedFileIsNewAndOneOnlyListedWasThere) {
    Download(L"host_old.bat");
    Watch(true);
    Download(L"join_new.bat", kBroken);
    Download(L"host_go.bat");
    EXPECT_EQ(Tick(), (Names{L"join_new.bat", L"host_go.bat"}));
    EXPECT_EQ(started_, Names{p1_ + L"host_go.bat"});
    EXPECT_EQ(RunListing(), Names{});
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(started_, Names{p1_ + L"host_go.bat"});
    EXPECT_TRUE(FileExists(PathOf(L"host_old.bat")));
    EXPECT_EQ(listings_, 1);
}

// A first listing that stops part-way takes nothing for new: the names reported stay new, and
// the rest is a snapshot until a listing completes.
TEST_F(DownloadsWatcherTest, AFirstListingThatFailsKeepsReportedNamesNewAndTheRestOld) {
    Download(L"host_old.bat");
    Watch(true);
    Download(L"join_new.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join_new.bat"});
    reach_ = 0;
    EXPECT_EQ(RunListing(), Names{});
    reach_.reset();
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(started_.empty());
    Download(L"join_later.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join_later.bat"});
}

// Reports lost while the first listing runs leave nothing to tell new names from old: the
// listing is a plain snapshot, and the next tick lists again.
TEST_F(DownloadsWatcherTest, ReportsLostDuringTheFirstListingMakeItAPlainSnapshot) {
    Watch(true);
    EXPECT_EQ(LoseReports(), Names{});
    EXPECT_EQ(listings_, 0);
    steering_->deaf = true;  // what came after the loss is not reported either
    Download(L"host_meanwhile.bat");
    EXPECT_EQ(RunListing(), Names{});
    EXPECT_EQ(listings_, 1);
    steering_->deaf = false;
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 2);
    EXPECT_TRUE(started_.empty());
    Download(L"join_later.bat", kBroken);
    EXPECT_EQ(Tick(), Names{L"join_later.bat"});
}

}  // namespace
}  // namespace orvane::test
