#include "lobby/downloads_watcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <initializer_list>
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
    Names Tick() {
        Names dispatched;
        watcher_.Scan(settings_, [&](const Settings& settings, std::wstring_view name) {
            EXPECT_EQ(&settings, &settings_);
            dispatched.emplace_back(name);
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

TEST_F(DownloadsWatcherTest, AFileIsNewAgainOnceATickHasMissedIt) {
    Snapshot();
    // The dispatcher deletes a file it has copied, while the listing is still open.
    Names dispatched;
    auto deleteOnDispatch = [&](const Settings&, std::wstring_view name) {
        dispatched.emplace_back(name);
        Remove(name);
    };
    Download(L"host.bat");
    watcher_.Scan(settings_, deleteOnDispatch);
    EXPECT_EQ(dispatched, Names{L"host.bat"});

    // Arriving again before a tick has seen the folder without it, the name is still known.
    Download(L"host.bat");
    EXPECT_EQ(Tick(), Names{});
    Remove(L"host.bat");
    EXPECT_EQ(Tick(), Names{});
    Download(L"host.bat");
    EXPECT_EQ(Tick(), Names{L"host.bat"});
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

TEST_F(DownloadsWatcherTest, AVanishedFolderEmptiesTheListAndEverythingIsNewOnItsReturn) {
    Download(L"host_1.bat");
    Download(L"join_2.bat");
    Snapshot();
    ASSERT_TRUE(Seen({L"host_1.bat", L"join_2.bat"}));

    const std::wstring moved = root_ / L"elsewhere";
    ASSERT_TRUE(::MoveFileW(downloads_.c_str(), moved.c_str()));
    EXPECT_EQ(Tick(), Names{});
    EXPECT_TRUE(Seen({}));

    ASSERT_TRUE(::MoveFileW(moved.c_str(), downloads_.c_str()));
    Names dispatched = Tick();
    std::sort(dispatched.begin(), dispatched.end());
    EXPECT_EQ(dispatched, (Names{L"host_1.bat", L"join_2.bat"}));
    EXPECT_EQ(Tick(), Names{});

    // A snapshot of a folder that cannot be listed leaves the list empty too.
    ASSERT_TRUE(::MoveFileW(downloads_.c_str(), moved.c_str()));
    Snapshot();
    EXPECT_TRUE(Seen({}));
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
    const Names listed = PlatformListing(downloads_, L"*.bat");
    // Whether the platform lists them for "*.bat" depends on its short names; either way
    // they must stay out.
    for (const auto& name : listed)
        std::printf("listed for *.bat: %ls\n", name.c_str());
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
