// The matches the launcher started, followed through real batch files and a stand-in emulator
// that runs until the test lets it end.
#include "app/running_copies.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

using test::TempFolder;

// How many starts the stand-in recorded (each record ends with an empty line).
int Starts(const std::string& record) {
    int count = 0;
    for (std::size_t at = record.find("\n\n"); at != std::string::npos;
         at = record.find("\n\n", at + 2))
        ++count;
    return count;
}

class RunningCopiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::InstallStandIn(emulator_);
        test::HoldStandIn(emulator_);
    }
    void TearDown() override { EndMatch(); }

    void EndMatch() { test::ReleaseStandIn(emulator_); }
    StartedBatch Start(const wchar_t* name, const char* text) {
        test::WriteBytes(folder_ / name, text);
        return start_(folder_ / name, folder_.Path());
    }
    std::vector<HANDLE> Handles() const {
        WaitHandles handles;
        running_.AddWaitHandles(handles);
        return {handles.Handles().begin(), handles.Handles().end()};
    }
    // Waits for a handle the loop would wait on, then tells the copies as the loop does.
    bool CopyEnds() {
        const std::vector<HANDLE> handles = Handles();
        return !handles.empty() &&
               ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                        10000) < WAIT_OBJECT_0 + handles.size();
    }

    TempFolder folder_;
    const std::wstring emulator_ = folder_ / L"mednafen_p1.exe";
    Milliseconds now_ = 5000;
    RunningCopies running_{[this] { return now_; }};
    const CopyStarter start_ = running_.Through(StartCopyHidden);
};

TEST_F(RunningCopiesTest, AMatchRunsAsLongAsItsEmulator) {
    const StartedBatch host = Start(L"host.bat", "@echo off\r\nmednafen_p1.exe -connect a\r\n");
    EXPECT_TRUE(host.started);
    EXPECT_FALSE(host.process) << "followed by the copies, not by the caller";
    now_ = 7000;
    ASSERT_TRUE(Start(L"join.bat", "@echo off\r\nmednafen_p1.exe -connect b\r\n").started);
    EXPECT_EQ(running_.StartTimes(), (std::vector<Milliseconds>{5000, 7000}));
    EXPECT_EQ(Handles().size(), 2u);
    ASSERT_TRUE(test::WaitUntil([&] { return Starts(test::StandInRecord(emulator_)) == 2; }));
    EXPECT_FALSE(running_.ForgetEnded());

    EndMatch();
    ASSERT_TRUE(CopyEnds());
    ASSERT_TRUE(test::WaitUntil([&] {
        (void)running_.ForgetEnded();
        return running_.StartTimes().empty();
    }));
    EXPECT_TRUE(Handles().empty());
}

// A batch file that starts its emulator and ends: the match runs on in its job, and is
// looked at whenever the loop wakes, no longer waited on.
TEST_F(RunningCopiesTest, AMatchLeftRunningByItsBatchFileRunsUntilItsEmulatorEnds) {
    ASSERT_TRUE(
        Start(L"host.bat", "@echo off\r\nstart \"\" mednafen_p1.exe -connect a\r\n").started);
    ASSERT_TRUE(CopyEnds());
    ASSERT_TRUE(test::WaitUntil([&] { return !test::StandInRecord(emulator_).empty(); }));
    EXPECT_FALSE(running_.ForgetEnded());
    EXPECT_EQ(running_.StartTimes(), std::vector<Milliseconds>{5000});
    EXPECT_TRUE(Handles().empty());

    EndMatch();
    EXPECT_TRUE(test::WaitUntil([&] { return running_.ForgetEnded(); }));
    EXPECT_TRUE(running_.StartTimes().empty());
}

TEST_F(RunningCopiesTest, WhatDidNotStartIsNotFollowed) {
    RunningCopies running([] { return Milliseconds{1}; });
    const CopyStarter refuses = running.Through([](auto, auto) { return StartedBatch{}; });
    EXPECT_FALSE(refuses(L"C:\\x\\host.bat", L"C:\\x\\").started);
    // Started, but with nothing to follow it by.
    const CopyStarter blind = running.Through([](auto, auto) {
        return StartedBatch{true, {}, {}};
    });
    EXPECT_TRUE(blind(L"C:\\x\\host.bat", L"C:\\x\\").started);
    EXPECT_TRUE(running.StartTimes().empty());
}

}  // namespace
}  // namespace orvane
