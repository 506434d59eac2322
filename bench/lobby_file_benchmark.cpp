// What a player's machine pays for an outsized lobby file, on the real launcher: how long
// the window goes without answering, how long from the download to the message, how long the
// message's text is and whether the box fits on the screen, and how much memory the launcher
// took on for it. Then the batch analysis alone, in this process, for names of 1 to 50 MiB.
//   lobby_file_benchmark [launcher .exe to measure instead of the built one]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>

#include "lobby/batch_analysis.h"
#include "runtime/text_encoding.h"
#include "runtime/text_file_reader.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/launcher_process.h"
#include "tests/support/window_driver.h"

namespace {

using namespace orvane;
using namespace orvane::test;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Writes the file in chunks so that a file of hundreds of megabytes never sits in memory
// here: the head, then `fill` bytes of the unit repeated, then the tail.
bool WriteLobbyFile(const std::wstring& path, const std::string& head, std::size_t fill,
                    const std::string& tail, const std::string& unit = "a") {
    const std::wstring part = path + L".part";
    const HANDLE file = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = ::WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &written, nullptr);
    std::string chunk;
    while (chunk.size() < kMiB)
        chunk += unit;
    chunk.resize(kMiB);
    for (std::size_t left = fill; ok && left > 0;) {
        const std::size_t n = std::min(left, chunk.size());
        ok = ::WriteFile(file, chunk.data(), static_cast<DWORD>(n), &written, nullptr);
        left -= n;
    }
    ok = ok && ::WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr);
    ::CloseHandle(file);
    // Arrives whole under its final name, as a browser finishes a download.
    return ok && ::MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Asks the window every 10 ms whether it answers and keeps the longest wait.
class AnswerProbe {
  public:
    explicit AnswerProbe(HWND window) : window_(window), thread_([this] { Run(); }) {}
    ~AnswerProbe() {
        stop_ = true;
        thread_.join();
    }
    double LongestMs() const { return longestMs_; }

  private:
    void Run() {
        while (!stop_) {
            const auto start = Clock::now();
            DWORD_PTR result = 0;
            ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
            longestMs_ = std::max(longestMs_.load(), MsSince(start));
            ::Sleep(10);
        }
    }
    HWND window_;
    std::atomic<bool> stop_{false};
    std::atomic<double> longestMs_{0};
    std::thread thread_;
};

struct Scenario {
    const char* name;
    std::string head;
    std::size_t fill;
    std::string tail;
    std::string unit = "a";
};

void RunLauncher(const std::wstring& programFile, const Scenario& scenario) {
    TempFolder root;
    const std::wstring program = root / L"program\\";
    const std::wstring downloads = root / L"downloads\\";
    MakeFolder(downloads);
    MakeFolder(program + L"mednafen_p1\\");
    WriteBytes(program + L"config.ini", "\xEF\xBB\xBF\r\nDownloadsFolder = " + ToUtf8(downloads) +
                                            "\r\nP1Folder = " + ToUtf8(program) +
                                            "mednafen_p1\\\r\nOpenBrowserOnStart = 0\r\n"
                                            "CheckRom = 0\r\n");
    LauncherProcess launcher;
    if (!programFile.empty())
        launcher.UseProgramFile(programFile);
    HWND window = launcher.Start(program, program) ? launcher.MainWindow() : nullptr;
    if (!window) {
        std::printf("%-34s launcher did not start\n", scenario.name);
        return;
    }
    ::Sleep(2500);  // past the start-up and the first tick
    const std::size_t memoryBefore = launcher.PeakMemoryKb().value_or(0);

    AnswerProbe probe(window);
    if (!WriteLobbyFile(downloads + L"host_big.bat", scenario.head, scenario.fill, scenario.tail)) {
        std::printf("%-34s cannot write the file\n", scenario.name);
        return;
    }
    const auto dropped = Clock::now();
    const auto box = WaitForMessageBox(launcher.ProcessId(), 600000);
    const double toBoxMs = MsSince(dropped);
    const std::size_t memoryAfter = launcher.PeakMemoryKb().value_or(0);
    const auto exitCode = launcher.WaitForExit(0);
    if (!box) {
        std::printf("%-34s no message within 10 min%s\n", scenario.name,
                    exitCode ? ", the launcher ended" : "");
        return;
    }
    const RECT rect = OuterRect(box->window);
    const long width = rect.right - rect.left;
    const long height = rect.bottom - rect.top;
    const bool fits =
        width <= ::GetSystemMetrics(SM_CXSCREEN) && height <= ::GetSystemMetrics(SM_CYSCREEN);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::printf("%-34s %9.0f %9.0f %10zu %12s %-4s %9.0f\n", scenario.name, toBoxMs,
                probe.LongestMs(), box->text.size(), size.c_str(), fits ? "yes" : "no",
                (static_cast<double>(memoryAfter) - static_cast<double>(memoryBefore)) / 1024.0);
    std::fflush(stdout);
    PressOk(box->window);
}

void RunAnalysis(std::size_t nameMiB) {
    TempFolder folder;
    const std::wstring path = folder / L"host_big.bat";
    WriteLobbyFile(path, "@echo off\r\n", nameMiB * kMiB, ".exe -connect games\\rom.cue\r\n");
    const auto start = Clock::now();
    std::optional<TextFileReader> reader = TextFileReader::Open(path);
    const BatchFacts facts = reader ? ReadBatchFacts(*reader) : BatchFacts{};
    std::printf("%6zu MiB name %14.0f %12zu\n", nameMiB, MsSince(start), facts.executable.size());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring programFile = argc > 1 ? argv[1] : L"";
    std::printf("The real launcher%s: from the download to the message box\n",
                programFile.empty() ? "" : " (given program file)");
    std::printf("%-34s %9s %9s %10s %12s %-4s %9s\n", "lobby file", "to box ms", "no answer",
                "text chars", "box px", "fits", "memory MB");
    const std::string exeTail = ".exe -connect games\\rom.cue\r\n";
    const Scenario scenarios[] = {
        {"executable name of 1 MiB", "@echo off\r\n", 1 * kMiB, exeTail},
        {"executable name of 5 MiB", "@echo off\r\n", 5 * kMiB, exeTail},
        {"executable name of 10 MiB", "@echo off\r\n", 10 * kMiB, exeTail},
        {"one line of 200 MiB, no executable", "@echo off\r\n", 200 * kMiB, "\r\n"},
        // The most lines the largest lobby file read can hold, and the costliest ones.
        {"16 MiB of empty lines", "", 16 * kMiB, "", "\n"},
        {"16 MiB of lines \"-\"", "", 16 * kMiB, "", "-\n"},
        {"16 MiB of lines \"x-.exe\"", "", 16 * kMiB - 16, "", "x-.exe\n"},
    };
    for (const Scenario& scenario : scenarios)
        RunLauncher(programFile, scenario);

    std::printf("\nBatch analysis in this process (the lines of the built launcher)\n");
    std::printf("%15s %14s %12s\n", "", "both ms", "kept chars");
    for (const std::size_t mib : {std::size_t{1}, std::size_t{5}, std::size_t{10}, std::size_t{50}})
        RunAnalysis(mib);
    return 0;
}
