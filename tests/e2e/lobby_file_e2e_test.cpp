// The real launcher given lobby files that no lobby would write: a name of megabytes, one
// line of megabytes or hundreds of them, and emulator folders too deep to start a program
// from. It keeps answering, says what is wrong in a box that fits on the screen, and never
// loses the download.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/toolkit_ids.h"
#include "runtime/file_services.h"
#include "runtime/shortened_text.h"
#include "runtime/text_encoding.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/launcher_process.h"
#include "tests/support/window_driver.h"

namespace orvane::test {
namespace {

constexpr int kTickMs = 2000;
constexpr std::size_t kMiB = 1024 * 1024;

// Writes head, `fill` bytes of 'a' and tail under a temporary name in chunks, then moves the
// whole file into place as a browser finishes a download.
void Download(const std::wstring& path, std::string_view head, std::size_t fill,
              std::string_view tail) {
    const std::wstring part = path + L".part";
    UniqueFile file(::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &written, nullptr));
    const std::string chunk(kMiB, 'a');
    for (std::size_t left = fill; left > 0;) {
        const std::size_t n = std::min(left, chunk.size());
        ASSERT_TRUE(
            ::WriteFile(file.get(), chunk.data(), static_cast<DWORD>(n), &written, nullptr));
        left -= n;
    }
    ASSERT_TRUE(
        ::WriteFile(file.get(), tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr));
    file.reset();
    ASSERT_TRUE(::MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// A program folder with config.ini, a downloads folder and the first emulator folder, which
// holds the emulator (a stand-in) unless told otherwise; ROM checking off.
class LobbyFileE2eTest : public ::testing::Test {
  protected:
    void StartLauncher(const std::wstring& p1Folder, bool withEmulator) {
        p1_ = p1Folder;
        MakeFolder(program_);
        MakeFolder(downloads_);
        // Would record a start of the lobby page, which must not happen here.
        InstallStandIn(program_ + L"cmd.exe");
        ASSERT_TRUE(::CreateDirectoryW(LongPathForm(p1_).c_str(), nullptr) ||
                    ::GetLastError() == ERROR_ALREADY_EXISTS);
        if (withEmulator) {
            ASSERT_TRUE(::CopyFileW(StandInExe().c_str(), LongPathForm(Emulator()).c_str(), FALSE));
        }
        WriteBytes(program_ + L"config.ini",
                   "\xEF\xBB\xBF\r\nDownloadsFolder = " + ToUtf8(downloads_) + "\r\nP1Folder = " +
                       ToUtf8(p1_) + "\r\nOpenBrowserOnStart = 0\r\nCheckRom = 0\r\n");
        ASSERT_TRUE(launcher_.Start(program_, program_));
        window_ = launcher_.MainWindow();
        ASSERT_NE(window_, nullptr);
    }

    std::wstring Emulator() const { return p1_ + L"mednafen_p1.exe"; }
    std::wstring PathOf(std::wstring_view name) const { return downloads_ + std::wstring(name); }

    // Whether the window answers within the time (it answers while a message box is open).
    bool Answers(unsigned timeoutMs = 1000) const {
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
    }

    std::optional<MessageBoxInfo> MessageBox(int timeoutMs) {
        return WaitForMessageBox(launcher_.ProcessId(), timeoutMs);
    }

    TempFolder root_;
    const std::wstring program_ = root_ / L"program\\";
    const std::wstring downloads_ = root_ / L"downloads\\";
    std::wstring p1_;
    LauncherProcess launcher_;
    HWND window_ = nullptr;
};

// A name of megabytes once kept the window from answering for minutes while its box was
// laid out, and the box grew taller than the screen.
TEST_F(LobbyFileE2eTest, AnExecutableNameOfMegabytesGivesAShortenedMessageAtOnce) {
    StartLauncher(program_ + L"mednafen_p1\\", false);
    Download(PathOf(L"host_big.bat"), "@echo off\r\n", 10 * kMiB,
             ".exe -connect games\\rom.cue\r\n");

    // The next tick takes it; the box comes within moments of that.
    const auto box = MessageBox(2 * kTickMs + 3000);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Ошибка настроек");
    EXPECT_EQ(box->text, L"Не найден файл " + std::wstring(kShownNameLength, L'a') +
                             L"\u2026 в папке:\n" + p1_ + L"\nПроверьте настройки.");
    const RECT rect = OuterRect(box->window);
    EXPECT_LE(rect.bottom - rect.top, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_LE(rect.right - rect.left, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(Answers());
    PressOk(box->window);

    EXPECT_TRUE(WaitUntil([&] { return Answers(); }, 5000));
    EXPECT_FALSE(launcher_.WaitForExit(0).has_value());
    EXPECT_TRUE(FileExists(PathOf(L"host_big.bat")));
}

// One line far longer than the reader's 64 KiB piece, below and above the largest file read
// as a lobby file: the usual message, no crash, and memory that does not grow with the line.
// (Wine accepts a job's memory limit but does not enforce it, so the launcher's peak memory
// is read from the Linux side instead.)
TEST_F(LobbyFileE2eTest, AFileOfOneHugeLineGivesTheUsualMessageInBoundedMemory) {
    StartLauncher(program_ + L"mednafen_p1\\", true);
    ASSERT_TRUE(PostTimerAndWait(launcher_.MainWindow(), NumberOf(TimerId::Scan)));
    const std::optional<std::size_t> before = launcher_.PeakMemoryKb();
    const struct {
        const wchar_t* name;
        std::size_t bytes;
    } cases[] = {
        {L"host_12mib.bat", 12 * kMiB},
        {L"host_200mib.bat", 200 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        Download(PathOf(c.name), "@echo off ", c.bytes, "");
        const auto box = MessageBox(2 * kTickMs + 5000);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->title, L"Ошибка");
        EXPECT_EQ(box->text, L"Не удалось определить исполняемый файл в BAT.");
        PressOk(box->window);
        EXPECT_TRUE(WaitUntil([&] { return Answers(); }, 5000));
        EXPECT_FALSE(launcher_.WaitForExit(0).has_value());
        EXPECT_TRUE(FileExists(PathOf(c.name)));
    }
    const std::optional<std::size_t> after = launcher_.PeakMemoryKb();
    if (before && after) {
        // A whole line in memory took three times its size at least.
        EXPECT_LT(*after - *before, 16u * 1024u) << "KiB taken on for the line";
    }
}

// The platform starts no batch file whose full path is 260 characters or more. Such a copy
// is said before copying, and the download stays; one of 259 characters is started.
TEST_F(LobbyFileE2eTest, ACopyPathTooLongToStartIsSaidAndTheDownloadStays) {
    const std::wstring name = L"host_long_path_match1.bat";  // longer than the emulator's name
    const struct {
        std::size_t copyPath;
        bool starts;
    } cases[] = {{259, true}, {262, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copyPath);
        const std::wstring folder =
            root_.Path() + std::wstring(c.copyPath - root_.Path().size() - 1 - name.size(), L'p') +
            L"\\";
        ASSERT_EQ((folder + name).size(), c.copyPath);
        StartLauncher(folder, true);
        const std::string text = "@echo off\r\nmednafen_p1.exe -connect games\\rom.cue\r\n";
        Download(PathOf(name), text, 0, "");
        const std::wstring copy = LongPathForm(folder + name);
        const std::wstring record = LongPathForm(Emulator());
        if (c.starts) {
            ASSERT_TRUE(WaitUntil(
                [&] { return StandInRecord(record).find("games\\rom.cue") != std::string::npos; },
                3 * kTickMs));
            EXPECT_FALSE(FileExists(PathOf(name)));
            EXPECT_EQ(ReadBytes(copy), text);
            EXPECT_FALSE(MessageBox(0).has_value());
        } else {
            // Each fact on its own, so that a run against an earlier build shows them all.
            const auto box = MessageBox(3 * kTickMs);
            EXPECT_TRUE(box.has_value());
            if (box) {
                EXPECT_EQ(box->title, L"Ошибка");
                EXPECT_EQ(box->text, L"Не удалось запустить BAT-файл в папке:\n" + folder);
                PressOk(box->window);
            }
            EXPECT_EQ(ReadBytes(PathOf(name)), text);
            EXPECT_FALSE(FileExists(copy));
            EXPECT_EQ(StandInRecord(record), "");
            // Seen already: it waits for the player to download it again.
            EXPECT_FALSE(MessageBox(kTickMs + 500).has_value());
        }
        launcher_.Kill();
        ::DeleteFileW(copy.c_str());
        ::DeleteFileW(PathOf(name).c_str());
    }
}

}  // namespace
}  // namespace orvane::test
