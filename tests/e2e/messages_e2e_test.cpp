// The real launcher's boxes about lobby files while the player is away or in a match: a box
// left open holds up no lobby file, and no box comes over a match the launcher started (the
// emulator stands in for the match: its batch file waits for it) unless it is about a file
// that came with that match; a message that waits is named in the tray icon's tooltip.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/toolkit_ids.h"
#include "tests/e2e/shell_fixture.h"

namespace orvane::test {
namespace {

constexpr int kTickMs = static_cast<int>(kScanIntervalMs);
// How soon a good lobby file's emulator starts after its arrival, whatever else goes on.
constexpr int kStartsWithinMs = 2000;
constexpr char kGoodFile[] = "@echo off\r\nmednafen_p%c.exe -connect games\\rom.cue\r\n";
constexpr char kFileNamingNoProgram[] = "@echo off\r\necho no program here\r\n";

// The texts of the tooltips the notification area shows for its icons, read from the process
// that hosts it (Wine's desktop process keeps one tooltip window per icon). Empty where the
// icons have no such windows.
std::vector<std::wstring> TrayTooltips() {
    std::vector<HWND> tips;
    ::EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            if (ClassName(window) == TOOLTIPS_CLASSW)
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tips));
    std::vector<std::wstring> texts;
    for (HWND tip : tips) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(tip, &processId);
        const UniqueKernelHandle process(::OpenProcess(
            PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
        if (!process)
            continue;
        // The tool's description and a buffer for its text, in the tooltip's process.
        constexpr std::size_t kTextRoom = 1024;
        const SIZE_T bytes = sizeof(TTTOOLINFOW) + kTextRoom * sizeof(wchar_t);
        auto* remote = static_cast<char*>(::VirtualAllocEx(
            process.get(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!remote)
            continue;
        for (WPARAM tool = 0;; ++tool) {
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof info);
            std::wstring text(kTextRoom, L'\0');
            DWORD_PTR found = 0;
            if (!::WriteProcessMemory(process.get(), remote, &info, sizeof info, nullptr) ||
                !::WriteProcessMemory(process.get(), info.lpszText, text.data(), sizeof(wchar_t),
                                      nullptr) ||
                !::SendMessageTimeoutW(tip, TTM_ENUMTOOLSW, tool, reinterpret_cast<LPARAM>(remote),
                                       SMTO_ABORTIFHUNG, 2000, &found) ||
                !found ||
                !::ReadProcessMemory(process.get(), info.lpszText, text.data(),
                                     kTextRoom * sizeof(wchar_t), nullptr)) {
                break;
            }
            text.resize(text.find(L'\0'));
            texts.push_back(text);
        }
        ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    }
    return texts;
}

bool ATooltipIs(std::wstring_view text) {
    const std::vector<std::wstring> texts = TrayTooltips();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool ATooltipHolds(std::wstring_view part) {
    for (const std::wstring& text : TrayTooltips()) {
        if (text.find(part) != std::wstring::npos)
            return true;
    }
    return false;
}

// A launcher whose emulator copies are stand-ins that run, as an emulator does for a match,
// until the test lets them end; ROM checking off.
class MessagesE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const std::wstring* folder : {&p1_, &p2_}) {
            MakeFolder(*folder);
            InstallStandIn(Emulator(*folder));
            Hold(*folder);
        }
        shell_.WriteSettings("0", "0");
        ASSERT_TRUE(shell_.Start());
        window_ = shell_.Launcher().MainWindow();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        EndMatches();
        if (window_)
            PostClose(window_);
        EXPECT_EQ(shell_.Launcher().WaitForExit(), std::optional<DWORD>(0));
    }

    std::wstring Emulator(const std::wstring& folder) const {
        return folder + (folder == p1_ ? L"mednafen_p1.exe" : L"mednafen_p2.exe");
    }
    void Hold(const std::wstring& folder) { HoldStandIn(Emulator(folder)); }
    void EndMatches() {
        for (const std::wstring* folder : {&p1_, &p2_})
            ReleaseStandIn(Emulator(*folder));
    }

    // Writes a good lobby file for the folder's emulator and waits for that emulator to start
    // with it: true when it started within the time.
    bool StartsAtOnce(const std::wstring& name, const std::wstring& folder) {
        const std::string record = StandInRecord(Emulator(folder));
        const int before = RecordedStarts(record);
        char text[sizeof kGoodFile];
        std::snprintf(text, sizeof text, kGoodFile, folder == p1_ ? '1' : '2');
        WriteBytes(shell_.Downloads() + name, text);
        return WaitUntil([&] { return RecordedStarts(StandInRecord(Emulator(folder))) > before; },
                         kStartsWithinMs);
    }

    std::optional<MessageBoxInfo> Box(int timeoutMs) {
        return WaitForMessageBox(shell_.Launcher().ProcessId(), timeoutMs);
    }
    static bool Topmost(HWND box) {
        return (::GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    }
    bool Answers() const {
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
    }
    // The launcher's journal holds a line for the file once its way has ended.
    bool Journaled(std::wstring_view name) {
        return WaitUntil(
            [&] {
                return ReadBytes(shell_.Program() + L"launcher.log").find(ToUtf8(name)) !=
                       std::string::npos;
            },
            3 * kTickMs);
    }

    ShellFixture shell_;
    const std::wstring p1_ = shell_.Program() + L"mednafen_p1\\";
    const std::wstring p2_ = shell_.Program() + L"mednafen_p2\\";
    HWND window_ = nullptr;
};

// Once a box waited for the player, every lobby file after it waited too: a player away from
// the desk missed the start of every match until he came back.
TEST_F(MessagesE2eTest, ABoxLeftOpenHoldsUpNoLobbyFile) {
    WriteBytes(shell_.Downloads() + L"host_broken.bat", kFileNamingNoProgram);
    const auto box = Box(3 * kTickMs);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, L"Не удалось определить исполняемый файл в BAT.");
    EXPECT_TRUE(box->topmost);

    EXPECT_TRUE(StartsAtOnce(L"host_match.bat", p1_));
    EXPECT_TRUE(StartsAtOnce(L"join_match.bat", p2_));
    EXPECT_TRUE(::IsWindowVisible(box->window));
    // The window is neither disabled nor held by the box.
    EXPECT_TRUE(::IsWindowEnabled(window_));
    EXPECT_TRUE(Answers());
    EXPECT_FALSE(FileExists(shell_.Downloads() + L"host_match.bat"));
    EXPECT_FALSE(FileExists(shell_.Downloads() + L"join_match.bat"));
    // Open when the match started, it no longer stays above the game; once the match has
    // ended, it does again.
    EXPECT_TRUE(WaitUntil([&] { return !Topmost(box->window); }, 5000));
    EndMatches();
    EXPECT_TRUE(WaitUntil([&] { return Topmost(box->window); }, 5000));

    PressOk(box->window);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }, 5000));
    // Nothing was left waiting for the box: the files that started say nothing.
    ASSERT_TRUE(PostTimerAndWait(window_, NumberOf(TimerId::Scan)));
    EXPECT_FALSE(Box(kTickMs).has_value());

    // Closing the launcher takes an open box with it.
    WriteBytes(shell_.Downloads() + L"host_broken_again.bat", kFileNamingNoProgram);
    const auto last = Box(3 * kTickMs);
    ASSERT_TRUE(last.has_value());
    PostClose(window_);
    window_ = nullptr;
    EXPECT_EQ(shell_.Launcher().WaitForExit(5000), std::optional<DWORD>(0));
    EXPECT_FALSE(::IsWindow(last->window));
}

TEST_F(MessagesE2eTest, NoBoxComesOverAMatchInProgressUnlessItCameWithIt) {
    ASSERT_TRUE(StartsAtOnce(L"host_match.bat", p1_));
    const ULONGLONG started = ::GetTickCount64();

    // The other half of the same match: said at once, but not above the game.
    WriteBytes(shell_.Downloads() + L"join_match.bat", kFileNamingNoProgram);
    const auto sameMatch = Box(3 * kTickMs);
    ASSERT_TRUE(sameMatch.has_value());
    EXPECT_EQ(sameMatch->text, L"Не удалось определить исполняемый файл в BAT.");
    EXPECT_FALSE(sameMatch->topmost);
    PressOk(sameMatch->window);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(sameMatch->window); }, 5000));

    // A stray file well into the match: the player hears of it once the match is over.
    ASSERT_TRUE(WaitUntil([&] { return ::GetTickCount64() - started > 11000; }, 12000));
    WriteBytes(shell_.Downloads() + L"host_stray.bat", kFileNamingNoProgram);
    ASSERT_TRUE(Journaled(L"host_stray.bat"));
    ASSERT_TRUE(PostTimerAndWait(window_, NumberOf(TimerId::Scan)));
    EXPECT_FALSE(Box(kTickMs).has_value());
    // The icon's tooltip, and the notification (Wine shows it as a balloon after 2 s).
    EXPECT_TRUE(WaitUntil(
        [] {
            return ATooltipIs(
                L"Orvane PvP Launcher\nЖдёт конца матча сообщение о файле host_stray.bat");
        },
        5000))
        << testing::PrintToString(TrayTooltips());
    EXPECT_TRUE(WaitUntil(
        [] {
            return ATooltipIs(
                L"Сообщение о файле host_stray.bat. Лаунчер покажет его, когда матч закончится.");
        },
        5000))
        << testing::PrintToString(TrayTooltips());

    EndMatches();
    const auto afterMatch = Box(5000);
    ASSERT_TRUE(afterMatch.has_value());
    EXPECT_EQ(afterMatch->text, L"Не удалось определить исполняемый файл в BAT.");
    EXPECT_TRUE(afterMatch->topmost);
    EXPECT_TRUE(WaitUntil([] { return !ATooltipHolds(L"host_stray.bat"); }, 5000));
    PressOk(afterMatch->window);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(afterMatch->window); }, 5000));
}

}  // namespace
}  // namespace orvane::test
