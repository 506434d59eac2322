#include "lobby/downloads_watcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

constexpr std::string_view kLobbyFile =
    "@echo off\r\nstart mednafen_p1.exe -connect games\\game.cue\r\n";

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

// A downloads folder of its own and a watcher on it whose clock, listings, drive type and
// reports the test steers; a tick records what it hands on instead of dispatching.
class DownloadsWatcherTest : public ::testing::Test {
  protected:
    DownloadsWatcherTest() {
        MakeFolder(downloads_);
        settings_.DownloadsFolder = downloads_;
    }

    // Watches the folder from what it holds now, as the program does at its start.
    void Watch() {
        steering_ = std::make_shared<ChangeSteering>();
        FolderWatchSeams seams;
        seams.clock = [this] { return now_; };
        seams.lister = [this](std::wstring_view folder, std::wstring_view pattern,
                              const EntryVisitor& visit) {
            ++listings_;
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
        watcher_.emplace(downloads_, std::move(seams));
    }

    DispatchFunction Recording(Names& dispatched, DispatchResult result) {
        return [this, &dispatched, result](const Settings& settings, std::wstring_view name) {
            EXPECT_EQ(&settings, &settings_);
            dispatched.emplace_back(name);
            if (result == DispatchResult::Launched)
                Remove(name);
            return DispatchOutcome{result, L"", L""};
        };
    }
    // A tick whose dispatches end as the file's checks would fail: the file stays.
    Names Tick() { return TickEndingAs(DispatchResult::NoExecutableLine); }
    // What the program's loop does between two ticks and at a tick: the changes the folder
    // reported are taken, the timer's tick runs and the waiting files are looked at. Every
    // dispatch ends with the result; a launch removes the download.
    Names TickEndingAs(DispatchResult result) {
        Names dispatched;
        const DispatchFunction dispatch = Recording(dispatched, result);
        TakeReported(dispatch);
        watcher_->Tick(settings_, dispatch);
        watcher_->CheckWaiting(settings_, dispatch);
        return dispatched;
    }
    // Hands the watcher every change the folder has reported so far: the records come a
    // moment after the change, and a marker file made now is reported after all of them.
    void TakeReported(const DispatchFunction& dispatch) {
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
            watcher_->TakeChanges(settings_, dispatch);
            const Names& passed = steering_->passedOn;
            if (std::find(passed.begin(), passed.end(), marker) != passed.end())
                return;
        }
    }
    // The platform reports that it lost its reports, once what the test did has been read
    // (when it did anything).
    Names LoseReports() {
        (void)::WaitForSingleObject(watcher_->ChangeEvent(), 1000);
        steering_->lose = 1;
        Names dispatched;
        watcher_->TakeChanges(settings_, Recording(dispatched, DispatchResult::NoExecutableLine));
        return dispatched;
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
    Settings settings_;
    Milliseconds now_ = 1'000'000;  // the watch's clock
    int listings_ = 0;
    std::optional<std::size_t> reach_;  // how far each listing gets; all the way when unset
    std::optional<UINT> driveType_;     // what the platform says of the folder's drive
    std::shared_ptr<ChangeSteering> steering_;
    std::optional<DownloadsWatcher> watcher_;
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

TEST_F(DownloadsWatcherTest, FilesPresentAtTheStartAreNeverDispatchedAndNewOnesOnce) {
    Download(L"x.bat");
    Download(L"host_old.bat");
    Watch();
    EXPECT_EQ(Tick(), Names{});

    Download(L"host_y.bat");
    EXPECT_EQ(Tick(), Names{L"host_y.bat"});
    // Whatever its dispatch did, a file that stays is not handed on again.
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{});
}

TEST_F(DownloadsWatcherTest, NewFilesBetweenTwoTicksAllGoInTheOrderTheyCame) {
    Download(L"old.bat");
    Watch();
    Download(L"join_b.bat");
    Download(L"host_a.bat");
    Download(L"c.bat");
    EXPECT_EQ(Tick(), (Names{L"join_b.bat", L"host_a.bat", L"c.bat"}));
}

// When the reports were lost, the folder is listed at once: every new file is handed on once,
// in listing order. A flood of losses costs one listing per tick interval, not one each.
TEST_F(DownloadsWatcherTest, LostReportsLeadToAListingAtOnceAndAFloodToOnePerTick) {
    Download(L"old.bat");
    Watch();
    ASSERT_EQ(listings_, 1);
    Download(L"join_b.bat");
    Download(L"host_a.bat");
    Download(L"readme.txt");
    Download(L"c.bat");
    Names expected;
    for (const auto& name : PlatformListing(downloads_, L"*.bat")) {
        if (name != L"old.bat")
            expected.push_back(name);
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(LoseReports(), expected);
    EXPECT_EQ(listings_, 2);

    // Lost again within the tick interval: the tick lists.
    now_ += kScanIntervalMs / 4;
    Download(L"host_d.bat");
    EXPECT_EQ(LoseReports(), Names{});
    EXPECT_EQ(listings_, 2);
    EXPECT_EQ(Tick(), Names{L"host_d.bat"});
    EXPECT_EQ(listings_, 3);

    now_ += kScanIntervalMs;
    Download(L"host_e.bat");
    EXPECT_EQ(LoseReports(), Names{L"host_e.bat"});
    EXPECT_EQ(listings_, 4);
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 4);
}

TEST_F(DownloadsWatcherTest, FoldersAreSkipped) {
    MakeFolder(PathOf(L"z.bat\\"));
    Download(L"z.bat\\host.bat");
    Watch();
    MakeFolder(PathOf(L"w.bat\\"));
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
        Names dispatched;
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
        Download(c.before);
        Watch();
        Remove(c.before);
        Download(c.after, "@echo off\r\nstart mednafen_p1.exe\r\n");
        EXPECT_EQ(c.listed ? LoseReports() : Tick(), c.dispatched);
        Remove(c.after);
    }
}

// The lobby may send the same name for the next match at once: a launch that took its
// download away leaves the name free, while a download that stays is never taken twice.
TEST_F(DownloadsWatcherTest, ANameIsNewAgainAtOnceWhenItsLaunchTookTheDownload) {
    Watch();
    Download(L"host.bat");
    EXPECT_EQ(TickEndingAs(DispatchResult::Launched), Names{L"host.bat"});
    // The next match under the same name, before any tick has seen the folder without it.
    Download(L"host.bat");
    EXPECT_EQ(TickEndingAs(DispatchResult::Launched), Names{L"host.bat"});

    for (const DispatchResult stays : {DispatchResult::LaunchedDownloadKept,
                                       DispatchResult::RomMissing, DispatchResult::NotALobbyFile}) {
        SCOPED_TRACE(static_cast<int>(stays));
        Download(L"join.bat");
        EXPECT_EQ(TickEndingAs(stays), Names{L"join.bat"});
        EXPECT_EQ(LoseReports(), Names{});
        Remove(L"join.bat");
        EXPECT_EQ(Tick(), Names{});
    }
}

TEST_F(DownloadsWatcherTest, OnlyTheFilesThatLeftAreForgotten) {
    for (const wchar_t* name : {L"a.bat", L"b.bat", L"c.bat", L"d.bat", L"e.bat"})
        Download(name);
    Watch();
    Remove(L"b.bat");
    Remove(L"d.bat");
    Download(L"f.bat");
    EXPECT_EQ(Tick(), Names{L"f.bat"});
    EXPECT_EQ(LoseReports(), Names{});

    Download(L"d.bat");
    EXPECT_EQ(Tick(), Names{L"d.bat"});
    EXPECT_EQ(Tick(), Names{});
}

// A folder that goes away for a while (a drive that drops out, a sync tool) and comes back
// brings back nothing old: only what was put into it meanwhile is new.
TEST_F(DownloadsWatcherTest, AFolderThatComesBackHoldsNothingOldThatIsNew) {
    Download(L"host_1.bat");
    Download(L"join_2.bat");
    Watch();
    Download(L"host_failed.bat");
    EXPECT_EQ(Tick(), Names{L"host_failed.bat"});

    const std::wstring moved = root_ / L"elsewhere\\";
    Move(downloads_, moved);
    EXPECT_EQ(Tick(), Names{});
    WriteBytes(moved + L"host_meanwhile.bat", kLobbyFile);
    ::DeleteFileW((moved + L"join_2.bat").c_str());
    EXPECT_EQ(Tick(), Names{});

    Move(moved, downloads_);
    EXPECT_EQ(Tick(), Names{L"host_meanwhile.bat"});
    EXPECT_EQ(Tick(), Names{});
    WriteBytes(PathOf(L"join_2.bat"), kLobbyFile);
    EXPECT_EQ(Tick(), Names{L"join_2.bat"});

    // Watched while the path names no folder: a folder that comes later holds only new files.
    Move(downloads_, moved);
    Watch();
    EXPECT_EQ(Tick(), Names{});
    Move(moved, downloads_);
    Names dispatched = Tick();
    std::sort(dispatched.begin(), dispatched.end());
    EXPECT_EQ(dispatched,
              (Names{L"host_1.bat", L"host_failed.bat", L"host_meanwhile.bat", L"join_2.bat"}));
}

// Another folder in the old one's place (deleted and made again, say by the browser's next
// download) holds only new files, whatever their names.
TEST_F(DownloadsWatcherTest, AnotherFolderInItsPlaceHoldsOnlyNewFiles) {
    Download(L"host_1.bat");
    Watch();
    const std::wstring other = root_ / L"other\\";
    MakeFolder(other);
    WriteBytes(other + L"host_1.bat", kLobbyFile);
    WriteBytes(other + L"join_2.bat", kLobbyFile);

    Move(downloads_, root_ / L"old");
    EXPECT_EQ(Tick(), Names{});
    Move(other, downloads_);
    Names dispatched = Tick();
    std::sort(dispatched.begin(), dispatched.end());
    EXPECT_EQ(dispatched, (Names{L"host_1.bat", L"join_2.bat"}));
    EXPECT_EQ(Tick(), Names{});
}

// A folder seen before holds nothing new that it held then, whichever folders stood at the
// path meanwhile; a folder whose names were dropped to keep the memory small comes back as
// it is, nothing in it new, until a listing has found what it holds.
TEST_F(DownloadsWatcherTest, AFolderSeenBeforeComesBackWithItsNamesOrAsItIs) {
    Download(L"host_pre.bat");
    Watch();
    Download(L"join_failed.bat");
    EXPECT_EQ(Tick(), Names{L"join_failed.bat"});
    const std::wstring first = root_ / L"first\\";
    Move(downloads_, first);
    EXPECT_EQ(Tick(), Names{});

    // Others stand at the path in turn, each seen by a tick; each holds only new files.
    std::vector<std::wstring> others;
    const auto standIn = [&](int i) {
        const std::wstring name = L"host_other_" + std::to_wstring(i) + L".bat";
        MakeFolder(downloads_);
        Download(name);
        EXPECT_EQ(Tick(), Names{name});
        others.push_back(root_ / (L"other_" + std::to_wstring(i) + L"\\"));
        Move(downloads_, others.back());  // kept, so that each is another folder
        EXPECT_EQ(Tick(), Names{});
    };
    standIn(0);
    Move(first, downloads_);
    EXPECT_EQ(Tick(), Names{});
    Download(L"host_new.bat");
    EXPECT_EQ(Tick(), Names{L"host_new.bat"});

    // Four others: the first folder's names are dropped. Back, it is taken as it is, with the
    // file put in while it was away; only what comes afterwards is new.
    Move(downloads_, first);
    for (int i = 1; i <= static_cast<int>(FolderMemory::kFoldersWithNames); ++i)
        standIn(i);
    WriteBytes(first + L"host_while_away.bat", kLobbyFile);
    Move(first, downloads_);
    EXPECT_EQ(Tick(), Names{});
    Download(L"join_after.bat");
    EXPECT_EQ(Tick(), Names{L"join_after.bat"});

    // The last of them is still known by its names: only what came meanwhile is new.
    Move(downloads_, first);
    WriteBytes(others.back() + L"join_while_away.bat", kLobbyFile);
    Move(others.back(), downloads_);
    EXPECT_EQ(Tick(), Names{L"join_while_away.bat"});
}

// A listing that fails or stops part-way forgets nothing: names it did not reach are still
// known. The watcher's first listing, which takes what lies in the folder as it is, stays so
// until a listing completes: none of those files ever starts.
TEST_F(DownloadsWatcherTest, AListingThatStopsPartWayForgetsNothingAndASnapshotStaysOne) {
    for (const wchar_t* name : {L"a.bat", L"host_b.bat", L"host_c.bat", L"join_d.bat"})
        Download(name);
    reach_ = 1;
    Watch();
    reach_ = 2;
    EXPECT_EQ(Tick(), Names{});
    reach_ = 3;
    EXPECT_EQ(Tick(), Names{});
    // A file reported as it comes is new, even while the listings fall short.
    Download(L"host_reported.bat");
    EXPECT_EQ(Tick(), Names{L"host_reported.bat"});
    reach_.reset();
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 5);
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 5);

    // After lost reports, listings that stop short forget no known name either; a new file is
    // handed on once, by whichever listing reaches it first.
    Download(L"host_new.bat");
    Remove(L"host_c.bat");
    const std::size_t files = PlatformListing(downloads_, L"*.bat").size();
    Names dispatched;
    reach_ = 0;
    dispatched = LoseReports();
    for (std::size_t reach = 1; reach <= files; ++reach) {
        reach_ = reach;
        for (const std::wstring& name : Tick())
            dispatched.push_back(name);
    }
    EXPECT_EQ(dispatched, Names{L"host_new.bat"});
    Download(L"host_c.bat");
    EXPECT_EQ(Tick(), Names{L"host_c.bat"});
}

TEST_F(DownloadsWatcherTest, LongNamesThatOnlyTheirShortNameMatchesAreNeverTaken) {
    Download(L"host.batch");
    Download(L"join.bat.txt");
    Watch();
    EXPECT_EQ(Tick(), Names{});
    Download(L"join.batch");
    Download(L"join.bat");
    EXPECT_EQ(Tick(), Names{L"join.bat"});
    EXPECT_EQ(LoseReports(), Names{});
}

// The names reported are handled as a listing would handle them.
TEST_F(DownloadsWatcherTest, OnlyReportedFilesWithALongNameEndingInBatAreTaken) {
    Download(L"known.bat");
    Watch();
    steering_->deaf = true;  // the platform's own reports of these are left out
    Download(L"host.batch");
    MakeFolder(PathOf(L"host_folder.bat\\"));
    Download(L"host_new.bat");
    const auto added = [](const wchar_t* name, EntryKind entry = EntryKind::File) {
        return NameChange{NameChangeKind::Added, name, entry};
    };
    const auto removed = [](const wchar_t* name) {
        return NameChange{NameChangeKind::Removed, name, EntryKind::File};
    };
    steering_->scripted.push_back(
        FolderChanges{false,
                      {added(L"host.batch"), added(L"host_folder.bat", EntryKind::Folder),
                       added(L"known.bat"), added(L"host_new.bat")}});
    // A name that went is forgotten, whether or not it was known: back, it is new.
    steering_->scripted.push_back(
        FolderChanges{false, {removed(L"known.bat"), removed(L"never.bat"), added(L"known.bat")}});
    Names dispatched;
    const DispatchFunction dispatch = Recording(dispatched, DispatchResult::RomMissing);
    watcher_->TakeChanges(settings_, dispatch);
    EXPECT_EQ(dispatched, Names{L"host_new.bat"});
    watcher_->TakeChanges(settings_, dispatch);
    EXPECT_EQ(dispatched, (Names{L"host_new.bat", L"known.bat"}));
}

// While the folder reports its names, no tick lists it: not for a new file, nor for one that
// waits to be complete, nor to let go of the folder and read it afresh.
TEST_F(DownloadsWatcherTest, ReportedNamesCostNoListing) {
    Download(L"old.bat");
    Watch();
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(Tick(), Names{});
    Download(L"new.bat");
    EXPECT_EQ(Tick(), Names{L"new.bat"});

    // Two quiet ticks: the watch reads afresh, without a gap.
    const int starts = steering_->starts;
    Names none;
    watcher_->Tick(settings_, Recording(none, DispatchResult::NoExecutableLine));
    watcher_->Tick(settings_, Recording(none, DispatchResult::NoExecutableLine));
    EXPECT_EQ(none, Names{});
    EXPECT_GT(steering_->starts, starts);
    Download(L"late.bat", "");
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{});
    Download(L"late.bat");
    EXPECT_EQ(Tick(), Names{L"late.bat"});
    EXPECT_EQ(listings_, 1);
}

// Some virtual, cloud or filter drives report no change at all: a folder whose names changed
// since the last tick without a word is listed, so a new file there starts within one tick.
TEST_F(DownloadsWatcherTest, AFolderThatChangesWithoutAReportIsListedAtTheNextTick) {
    Download(L"old.bat");
    Watch();
    steering_->deaf = true;
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 1);
    Download(L"host_a.bat");
    EXPECT_EQ(Tick(), Names{L"host_a.bat"});
    EXPECT_EQ(listings_, 2);
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 2);  // quiet: nothing to list
    Download(L"join_b.bat");
    EXPECT_EQ(TickEndingAs(DispatchResult::Launched), Names{L"join_b.bat"});
    EXPECT_EQ(Tick(), Names{});  // its download went without a word: listed, nothing new
    EXPECT_EQ(listings_, 4);
}

// Reports from a network share depend on its server: such a folder is listed at every tick.
TEST_F(DownloadsWatcherTest, AFolderOnANetworkDriveIsListedEveryTick) {
    driveType_ = DRIVE_REMOTE;
    Download(L"old.bat");
    Watch();
    EXPECT_EQ(watcher_->ChangeEvent(), nullptr);
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(listings_, 4);
    Download(L"host_a.bat");
    EXPECT_EQ(Tick(), Names{L"host_a.bat"});
    EXPECT_EQ(listings_, 5);
}

TEST_F(DownloadsWatcherTest, AFileThatStaysEmptyIsDispatchedOnceAtTheLimit) {
    Watch();
    Download(L"host.bat", "");
    const Milliseconds since = now_;
    for (const Milliseconds waited : {0ull, 250ull, 5000ull, kIncompleteWaitMs - 1}) {
        now_ = since + waited;
        EXPECT_EQ(Tick(), Names{}) << waited << " ms";
        EXPECT_TRUE(watcher_->HasWaiting());
    }
    now_ = since + kIncompleteWaitMs;
    EXPECT_EQ(Tick(), Names{L"host.bat"});
    EXPECT_FALSE(watcher_->HasWaiting());
    EXPECT_EQ(Tick(), Names{});
}

TEST_F(DownloadsWatcherTest, AnEmptyFileFilledLaterIsDispatchedOnceWhenComplete) {
    Watch();
    // Written the way one browser does it: an empty file under the final name first,
    // then the finished download moved over it.
    Download(L"join.bat", "");
    Download(L"ready.bat");
    EXPECT_EQ(Tick(), Names{L"ready.bat"});
    EXPECT_EQ(Tick(), Names{});
    Download(L"join.bat.part");
    ASSERT_TRUE(::MoveFileExW(PathOf(L"join.bat.part").c_str(), PathOf(L"join.bat").c_str(),
                              MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Tick(), Names{L"join.bat"});
    EXPECT_FALSE(watcher_->HasWaiting());
    EXPECT_EQ(Tick(), Names{});
}

TEST_F(DownloadsWatcherTest, AFileHeldOpenByAnotherProgramWaitsUntilReleased) {
    Watch();
    Download(L"host.bat");
    {
        // As a virus scanner does with a fresh download: open it with no sharing.
        UniqueFile held(::CreateFileW(PathOf(L"host.bat").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(Tick(), Names{});
        now_ += 2000;
        EXPECT_EQ(Tick(), Names{});
        EXPECT_TRUE(watcher_->HasWaiting());
    }
    EXPECT_EQ(Tick(), Names{L"host.bat"});
    EXPECT_EQ(Tick(), Names{});
}

TEST_F(DownloadsWatcherTest, AFileThatLeavesAndComesBackWaitsAfresh) {
    Watch();
    Download(L"host.bat", "");
    EXPECT_EQ(Tick(), Names{});
    now_ += 6000;
    EXPECT_EQ(Tick(), Names{});
    Remove(L"host.bat");
    EXPECT_EQ(Tick(), Names{});
    EXPECT_FALSE(watcher_->HasWaiting());

    // Empty again: it waits the whole time, not what was left of it.
    Download(L"host.bat", "");
    EXPECT_EQ(Tick(), Names{});
    now_ += kIncompleteWaitMs - 1;
    EXPECT_EQ(Tick(), Names{});
    now_ += 1;
    EXPECT_EQ(Tick(), Names{L"host.bat"});
}

// Under Wine a folder deleted while the launcher reads it lives on, empty, until it is let
// go of; the launcher lets go once the folder has been quiet for a tick.
TEST_F(DownloadsWatcherTest, ADeletedFolderIsLetGoOfAndAnotherInItsPlaceIsRead) {
    Download(L"host_old.bat");
    Download(L"readme.txt");
    Watch();
    RemoveTree(downloads_);
    Names none;
    for (int tick = 0;
         tick < 3 && ::GetFileAttributesW(downloads_.c_str()) != INVALID_FILE_ATTRIBUTES; ++tick)
        watcher_->Tick(settings_, Recording(none, DispatchResult::NoExecutableLine));
    EXPECT_EQ(none, Names{});
    EXPECT_EQ(::GetFileAttributesW(downloads_.c_str()), INVALID_FILE_ATTRIBUTES);

    MakeFolder(downloads_);
    Download(L"host_old.bat");
    EXPECT_EQ(Tick(), Names{L"host_old.bat"});
    Download(L"join_new.bat");
    EXPECT_EQ(Tick(), Names{L"join_new.bat"});
}

// Chosen again as the downloads folder: what lies there now is old, filled or not.
TEST_F(DownloadsWatcherTest, ANewWatchForgetsFilesThatWereWaiting) {
    Watch();
    Download(L"host.bat", "");
    EXPECT_EQ(Tick(), Names{});
    Watch();
    EXPECT_FALSE(watcher_->HasWaiting());
    Download(L"host.bat");
    EXPECT_EQ(Tick(), Names{});
}

}  // namespace
}  // namespace orvane::test
