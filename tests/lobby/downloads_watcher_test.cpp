#include "lobby/downloads_watcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/unique_handles.h"
#include "settings/settings.h"
#include "tests/support/file_fixtures.h"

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

// A downloads folder of its own, a watcher on it and a tick that records what it hands on
// instead of dispatching.
class DownloadsWatcherTest : public ::testing::Test {
  protected:
    DownloadsWatcherTest() {
        MakeFolder(downloads_);
        settings_.DownloadsFolder = downloads_;
    }

    void Snapshot() { watcher_.Snapshot(settings_.DownloadsFolder); }
    // A tick whose dispatches end as the file's checks would fail: the file stays.
    Names Tick() { return TickEndingAs(DispatchResult::NoExecutableLine); }
    // A tick whose dispatches all end with the result; a launch removes the download.
    Names TickEndingAs(DispatchResult result) {
        Names dispatched;
        watcher_.Scan(settings_, [&](const Settings& settings, std::wstring_view name) {
            EXPECT_EQ(&settings, &settings_);
            dispatched.emplace_back(name);
            if (result == DispatchResult::Launched)
                Remove(name);
            return DispatchOutcome{result, L"", L""};
        });
        return dispatched;
    }
    // The watcher has seen exactly these names.
    testing::AssertionResult Seen(std::initializer_list<const wchar_t*> names) const {
        for (const wchar_t* name : names) {
            if (!watcher_.HasSeen(name))
                return testing::AssertionFailure() << "not seen: " << testing::PrintToString(name);
        }
        if (watcher_.SeenCount() != names.size())
            return testing::AssertionFailure() << watcher_.SeenCount() << " seen";
        return testing::AssertionSuccess();
    }

    std::wstring PathOf(std::wstring_view name) const { return downloads_ + std::wstring(name); }
    void Download(std::wstring_view name, std::string_view bytes = kLobbyFile) {
        WriteBytes(PathOf(name), bytes);
    }
    void Remove(std::wstring_view name) { ::DeleteFileW(PathOf(name).c_str()); }

    TempFolder root_;
    const std::wstring downloads_ = root_ / L"My Downloads\\";
    Settings settings_;
    DownloadsWatcher watcher_;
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

TEST_F(DownloadsWatcherTest, FilesPresentAtSnapshotAreNeverDispatchedAndNewOnesOnce) {
    Download(L"x.bat");
    Snapshot();
    EXPECT_TRUE(Seen({L"x.bat"}));
    EXPECT_EQ(Tick(), Names{});

    Download(L"host_y.bat");
    EXPECT_EQ(Tick(), Names{L"host_y.bat"});
    // Whatever its dispatch did, a file that stays is not handed on again.
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(Seen({L"x.bat", L"host_y.bat"}));
}

TEST_F(DownloadsWatcherTest, NewFilesOfOneTickAllGoInListingOrder) {
    Download(L"old.bat");
    Snapshot();
    Download(L"host_a.bat");
    Download(L"join_b.bat");
    Download(L"c.bat");

    const Names listing = PlatformListing(downloads_, L"*.bat");
    Names expected;
    for (const auto& name : listing) {
        if (name != L"old.bat")
            expected.push_back(name);
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(Tick(), expected);
}

TEST_F(DownloadsWatcherTest, FoldersAreSkipped) {
    MakeFolder(PathOf(L"z.bat\\"));
    Download(L"z.bat\\host.bat");
    Snapshot();
    EXPECT_TRUE(Seen({}));
    MakeFolder(PathOf(L"w.bat\\"));
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(Seen({}));
}

TEST_F(DownloadsWatcherTest, NamesAreComparedCaseSensitively) {
    // A file replaced between two ticks is new only when its name differs, if only in case.
    const struct {
        const wchar_t* before;
        const wchar_t* after;
        Names dispatched;
    } cases[] = {
        {L"Host.bat", L"host.bat", {L"host.bat"}},
        {L"host.bat", L"HOST.BAT", {L"HOST.BAT"}},
        {L"host.bat", L"host.bat", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.before) + L" -> " + c.after));
        Download(c.before);
        Snapshot();
        Remove(c.before);
        Download(c.after, "@echo off\r\nstart mednafen_p1.exe\r\n");
        EXPECT_EQ(Tick(), c.dispatched);
        Remove(c.after);
    }
}

// The lobby may send the same name for the next match at once: a launch that took its
// download away leaves the name free, while a download that stays is never taken twice.
TEST_F(DownloadsWatcherTest, ANameIsNewAgainAtOnceWhenItsLaunchTookTheDownload) {
    Snapshot();
    Download(L"host.bat");
    EXPECT_EQ(TickEndingAs(DispatchResult::Launched), Names{L"host.bat"});
    EXPECT_FALSE(watcher_.HasSeen(L"host.bat"));
    // The next match under the same name, before any tick has seen the folder without it.
    Download(L"host.bat");
    EXPECT_EQ(TickEndingAs(DispatchResult::Launched), Names{L"host.bat"});

    for (const DispatchResult stays : {DispatchResult::LaunchedDownloadKept,
                                       DispatchResult::RomMissing, DispatchResult::NotALobbyFile}) {
        SCOPED_TRACE(static_cast<int>(stays));
        Download(L"join.bat");
        EXPECT_EQ(TickEndingAs(stays), Names{L"join.bat"});
        EXPECT_TRUE(watcher_.HasSeen(L"join.bat"));
        Download(L"join.bat", "@echo off\r\nstart mednafen_p2.exe\r\n");  // replaced in place
        EXPECT_EQ(Tick(), Names{});
        Remove(L"join.bat");
        EXPECT_EQ(Tick(), Names{});
    }
}

TEST_F(DownloadsWatcherTest, OnlyTheFilesThatLeftAreForgotten) {
    for (const wchar_t* name : {L"a.bat", L"b.bat", L"c.bat", L"d.bat", L"e.bat"})
        Download(name);
    Snapshot();
    Remove(L"b.bat");
    Remove(L"d.bat");
    Download(L"f.bat");
    EXPECT_EQ(Tick(), Names{L"f.bat"});
    EXPECT_TRUE(Seen({L"a.bat", L"c.bat", L"e.bat", L"f.bat"}));

    Download(L"d.bat");
    EXPECT_EQ(Tick(), Names{L"d.bat"});
    EXPECT_EQ(Tick(), Names{});
}

// A folder that goes away for a while (a drive that drops out, a sync tool) and comes back
// brings back nothing old: only what was put into it meanwhile is new.
TEST_F(DownloadsWatcherTest, AFolderThatComesBackHoldsNothingOldThatIsNew) {
    Download(L"host_1.bat");
    Download(L"join_2.bat");
    Snapshot();
    Download(L"host_failed.bat");
    EXPECT_EQ(Tick(), Names{L"host_failed.bat"});

    const std::wstring moved = root_ / L"elsewhere\\";
    ASSERT_TRUE(::MoveFileW(downloads_.c_str(), moved.c_str()));
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(Seen({L"host_1.bat", L"join_2.bat", L"host_failed.bat"}));
    WriteBytes(moved + L"host_meanwhile.bat", kLobbyFile);
    ::DeleteFileW((moved + L"join_2.bat").c_str());
    EXPECT_EQ(Tick(), Names{});

    ASSERT_TRUE(::MoveFileW(moved.c_str(), downloads_.c_str()));
    EXPECT_EQ(Tick(), Names{L"host_meanwhile.bat"});
    EXPECT_TRUE(Seen({L"host_1.bat", L"host_failed.bat", L"host_meanwhile.bat"}));
    EXPECT_EQ(Tick(), Names{});

    // A snapshot of a folder that cannot be listed leaves the list empty.
    ASSERT_TRUE(::MoveFileW(downloads_.c_str(), moved.c_str()));
    Snapshot();
    EXPECT_TRUE(Seen({}));
}

// Another folder in the old one's place (deleted and made again, say by the browser's next
// download) holds only new files, whatever their names.
TEST_F(DownloadsWatcherTest, AnotherFolderInItsPlaceHoldsOnlyNewFiles) {
    Download(L"host_1.bat");
    Snapshot();
    const std::wstring other = root_ / L"other\\";
    MakeFolder(other);
    WriteBytes(other + L"host_1.bat", kLobbyFile);
    WriteBytes(other + L"join_2.bat", kLobbyFile);

    const std::wstring old = root_ / L"old";
    ASSERT_TRUE(::MoveFileW(downloads_.c_str(), old.c_str()));
    EXPECT_EQ(Tick(), Names{});
    ASSERT_TRUE(::MoveFileW(other.c_str(), downloads_.c_str()));
    Names dispatched = Tick();
    std::sort(dispatched.begin(), dispatched.end());
    EXPECT_EQ(dispatched, (Names{L"host_1.bat", L"join_2.bat"}));
    EXPECT_EQ(Tick(), Names{});
}

// A listing that fails or stops part-way forgets nothing: the names it did not reach, and
// those it handed on, are still known, and the next tick lists again.
TEST_F(DownloadsWatcherTest, AListingThatStopsPartWayForgetsNoName) {
    Download(L"a.bat");
    Download(L"b.bat");
    Snapshot();
    Download(L"host_c.bat");
    Download(L"d.bat", "");  // still being written

    // Each listing hands on at most `reach` entries of the real folder, in its order, and
    // fails when it stopped early.
    std::size_t reach = 0;
    std::uint64_t listings = 0;
    DownloadsWatcher watcher(
        [&](std::wstring_view folder, std::wstring_view pattern, const EntryVisitor& visit) {
            ++listings;
            std::size_t handed = 0;
            bool stopped = false;
            const ListingEnd end = ListFolder(folder, pattern, [&](const FolderEntry& entry) {
                if (handed == reach) {
                    stopped = true;
                    return;
                }
                ++handed;
                visit(entry);
            });
            return stopped ? ListingEnd::Failed : end;
        });
    watcher.Snapshot(downloads_);  // the whole folder: the snapshot lists as far as it reaches
    EXPECT_EQ(watcher.SeenCount(), 0u);
    reach = 99;
    watcher.Snapshot(downloads_);
    ASSERT_EQ(watcher.SeenCount(), 4u);  // a.bat, b.bat, host_c.bat and the empty d.bat
    Remove(L"host_c.bat");
    Remove(L"d.bat");
    Download(L"host_e.bat");
    Download(L"f.bat", "");

    const Names order = PlatformListing(downloads_, L"*.bat");
    ASSERT_EQ(order.size(), 4u);
    Names dispatched;
    const auto tick = [&] {
        watcher.Scan(settings_, [&](const Settings&, std::wstring_view name) {
            dispatched.emplace_back(name);
            return DispatchOutcome{DispatchResult::RomMissing, L"", L""};
        });
    };
    for (reach = 0; reach < order.size(); ++reach) {
        SCOPED_TRACE(reach);
        const std::uint64_t before = listings;
        tick();
        EXPECT_EQ(listings, before + 1);  // a failed listing is never taken as "unchanged"
        // Nothing the listing did not reach is forgotten: the names gone stay known too.
        for (const wchar_t* name : {L"a.bat", L"b.bat", L"host_c.bat", L"d.bat"})
            EXPECT_TRUE(watcher.HasSeen(name)) << testing::PrintToString(name);
    }
    // Counted at each listing that reached it.
    const auto fAt = std::find(order.begin(), order.end(), L"f.bat") - order.begin();
    EXPECT_EQ(watcher.IncompleteTicks(L"f.bat"), 3 - static_cast<int>(fAt));
    tick();  // whole at last: the names that left are forgotten
    EXPECT_FALSE(watcher.HasSeen(L"host_c.bat"));
    EXPECT_FALSE(watcher.HasSeen(L"d.bat"));
    EXPECT_TRUE(watcher.HasSeen(L"host_e.bat"));
    EXPECT_EQ(dispatched, Names{L"host_e.bat"});  // once, whichever listing reached it first
}

TEST_F(DownloadsWatcherTest, AnEmptyDownloadsFolderSettingDoesNothing) {
    Download(L"kept.bat");
    Snapshot();
    Download(L"waiting.bat", "");
    EXPECT_EQ(Tick(), Names{});

    Download(L"host.bat");
    settings_.DownloadsFolder.clear();
    Snapshot();
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(Seen({L"kept.bat"}));
    EXPECT_EQ(watcher_.IncompleteTicks(L"waiting.bat"), 1);
}

TEST_F(DownloadsWatcherTest, LongNamesThatOnlyTheirShortNameMatchesAreNeverTaken) {
    Download(L"host.batch");
    Download(L"join.bat.txt");
    Snapshot();
    EXPECT_TRUE(Seen({}));

    EXPECT_EQ(Tick(), Names{});
    Download(L"join.bat");
    EXPECT_EQ(Tick(), Names{L"join.bat"});
    EXPECT_EQ(Tick(), Names{});
}

// Ticks list the folder only when it may have changed or a new file is still waiting; what
// is handed on stays the same.
TEST_F(DownloadsWatcherTest, AnUnchangedFolderIsNotListedAgain) {
    Download(L"old.bat");
    Snapshot();
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(watcher_.ListingCount(), 0u);

    Download(L"new.bat");
    EXPECT_EQ(Tick(), Names{L"new.bat"});
    // The platform may report the change once more; then the folder is quiet again.
    Tick();
    const std::uint64_t listings = watcher_.ListingCount();
    EXPECT_GE(listings, 1u);
    ::Sleep(200);
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(watcher_.ListingCount(), listings);

    // A file that is still empty is looked at every tick, though nothing else changes.
    Download(L"late.bat", "");
    for (std::size_t tick = 1; tick <= 3; ++tick) {
        EXPECT_EQ(Tick(), Names{});
        EXPECT_EQ(watcher_.ListingCount(), listings + tick);
    }
}

TEST_F(DownloadsWatcherTest, AFolderThatCannotBeWatchedIsListedEveryTick) {
    for (const wchar_t* folder : {L"\\\\server\\share\\Downloads\\", L"Z:\\no such folder\\"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(folder)));
        settings_.DownloadsFolder = folder;
        Snapshot();
        const std::uint64_t before = watcher_.ListingCount();
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_EQ(Tick(), Names{});
        EXPECT_EQ(watcher_.ListingCount(), before + 3);
    }
}

TEST_F(DownloadsWatcherTest, AFileThatStaysEmptyIsDispatchedOnceAtTheLimit) {
    Snapshot();
    Download(L"host.bat", "");
    for (int tick = 1; tick < kIncompleteTickLimit; ++tick) {
        EXPECT_EQ(Tick(), Names{}) << "tick " << tick;
        EXPECT_FALSE(watcher_.HasSeen(L"host.bat"));
        EXPECT_EQ(watcher_.IncompleteTicks(L"host.bat"), tick);
    }
    EXPECT_EQ(Tick(), Names{L"host.bat"});
    EXPECT_TRUE(watcher_.HasSeen(L"host.bat"));
    EXPECT_EQ(watcher_.IncompleteCount(), 0u);
    EXPECT_EQ(Tick(), Names{});
}

TEST_F(DownloadsWatcherTest, AnEmptyFileFilledLaterIsDispatchedOnceWhenComplete) {
    Snapshot();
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
    EXPECT_EQ(watcher_.IncompleteCount(), 0u);
    EXPECT_EQ(Tick(), Names{});
}

TEST_F(DownloadsWatcherTest, AFileHeldOpenByAnotherProgramWaitsUntilReleased) {
    Snapshot();
    Download(L"host.bat");
    {
        // As a virus scanner does with a fresh download: open it with no sharing.
        UniqueFile held(::CreateFileW(PathOf(L"host.bat").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(Tick(), Names{});
        EXPECT_EQ(Tick(), Names{});
        EXPECT_EQ(watcher_.IncompleteTicks(L"host.bat"), 2);
    }
    EXPECT_EQ(Tick(), Names{L"host.bat"});
    EXPECT_EQ(Tick(), Names{});
}

TEST_F(DownloadsWatcherTest, CountsOfFilesThatLeaveOrFillUpStartAfresh) {
    Snapshot();
    Download(L"host.bat", "");
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{});
    Remove(L"host.bat");
    EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(watcher_.IncompleteCount(), 0u);

    // Empty again: it waits the full number of ticks, not what was left of the old count.
    Download(L"host.bat", "");
    for (int tick = 1; tick < kIncompleteTickLimit; ++tick)
        EXPECT_EQ(Tick(), Names{});
    EXPECT_EQ(Tick(), Names{L"host.bat"});
}

TEST_F(DownloadsWatcherTest, ASnapshotForgetsFilesThatWereWaiting) {
    Snapshot();
    Download(L"host.bat", "");
    EXPECT_EQ(Tick(), Names{});
    // Chosen again as the downloads folder: what lies there now is old, filled or not.
    Snapshot();
    EXPECT_EQ(watcher_.IncompleteCount(), 0u);
    EXPECT_TRUE(watcher_.HasSeen(L"host.bat"));
    Download(L"host.bat");
    EXPECT_EQ(Tick(), Names{});
}

}  // namespace
}  // namespace orvane::test
