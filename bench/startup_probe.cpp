// Times a program's start from the outside: when its window first answers a message, then how
// long each answer takes while the program settles.
//   startup_probe <window class> <window title> <probe ms> [interval ms]
// Prints "looking" once it looks for the window, so that the caller starts the program after
// that line; "found=<t>" when the window exists and "answered=<t>" when it first answered a
// WM_NULL (t: the system time in 100-ns units since 1601, which under Wine is the Linux clock);
// then, after WM_NULL every interval ms (10 by default) for probe ms,
// "answers=<n> p99_ms=<x> max_ms=<x> max_at_ms=<x>" (max_at_ms: when the longest answer began,
// from the first answer). Then it waits for a line on standard input: "close" posts WM_CLOSE
// to the window. Errors go to standard error, with exit code 1.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using PreciseClock = void(WINAPI*)(LPFILETIME);

ULONGLONG SystemTime() {
    static const auto precise = reinterpret_cast<PreciseClock>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now{};
    if (precise != nullptr)
        precise(&now);
    else
        ::GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

double Milliseconds(ULONGLONG from, ULONGLONG to) {
    return static_cast<double>(to - from) / 10000.0;
}

// The window of that class and title, looked for every millisecond or so; null after a minute.
// With the class given, Wine's server picks the candidates: one request a look, a light load
// beside the program that is starting.
HWND AwaitWindow(const std::wstring& windowClass, const std::wstring& title) {
    const ULONGLONG deadline = SystemTime() + 60ULL * 10000000ULL;
    while (SystemTime() < deadline) {
        if (const HWND window = ::FindWindowW(windowClass.c_str(), title.c_str()))
            return window;
        ::Sleep(1);
    }
    return nullptr;
}

bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_probe <class> <title> <probe ms> [interval ms]\n");
        return 2;
    }
    const std::wstring windowClass = argv[1];
    const std::wstring title = argv[2];
    const double probeMs = std::wcstod(argv[3], nullptr);
    const DWORD intervalMs = argc > 4 ? static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)) : 10;

    std::printf("looking\n");
    std::fflush(stdout);
    const HWND window = AwaitWindow(windowClass, title);
    if (window == nullptr) {
        std::fprintf(stderr, "window not found\n");
        return 1;
    }
    std::printf("found=%llu\n", SystemTime());
    std::fflush(stdout);
    if (!Answers(window)) {
        std::fprintf(stderr, "no first answer within 60 s\n");
        return 1;
    }
    const ULONGLONG ready = SystemTime();
    std::printf("answered=%llu\n", ready);
    std::fflush(stdout);

    std::vector<double> answers;
    double longest = 0;
    double longestAt = 0;
    for (;;) {
        ::Sleep(intervalMs);
        const ULONGLONG before = SystemTime();
        if (Milliseconds(ready, before) >= probeMs)
            break;
        if (!Answers(window)) {
            std::fprintf(stderr, "no answer within 60 s\n");
            return 1;
        }
        const double answer = Milliseconds(before, SystemTime());
        answers.push_back(answer);
        if (answer > longest) {
            longest = answer;
            longestAt = Milliseconds(ready, before);
        }
    }
    std::sort(answers.begin(), answers.end());
    const double p99 = answers.empty() ? 0 : answers[answers.size() * 99 / 100];
    std::printf("answers=%zu p99_ms=%.3f max_ms=%.3f max_at_ms=%.0f\n", answers.size(), p99,
                longest, longestAt);
    std::fflush(stdout);

    char line[64];
    if (std::fgets(line, sizeof line, stdin) != nullptr && std::strncmp(line, "close", 5) == 0)
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}
