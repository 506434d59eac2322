// Sends WM_NULL to a window every few milliseconds and prints how long the answers took:
// a window that is busy listing a folder answers late.
//   window_probe <window title> <duration ms> [interval ms]
// Prints "answers=<n> p50_ms=<x> p99_ms=<x> max_ms=<x>", or an error on standard error.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe <title> <duration ms> [interval ms]\n");
        return 2;
    }
    const std::wstring title = argv[1];
    const double durationMs = std::wcstod(argv[2], nullptr);
    const DWORD intervalMs = argc > 3 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 10;

    HWND window = nullptr;
    for (int i = 0; i < 600 && window == nullptr; ++i) {
        window = ::FindWindowW(nullptr, title.c_str());
        if (window == nullptr)
            ::Sleep(50);
    }
    if (window == nullptr) {
        std::fprintf(stderr, "window not found\n");
        return 1;
    }

    LARGE_INTEGER frequency, start, before, after;
    ::QueryPerformanceFrequency(&frequency);
    const auto ms = [&](LONGLONG ticks) {
        return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
    };
    std::vector<double> answers;
    ::QueryPerformanceCounter(&start);
    for (;;) {
        ::QueryPerformanceCounter(&before);
        if (ms(before.QuadPart - start.QuadPart) >= durationMs)
            break;
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result)) {
            std::fprintf(stderr, "no answer within 30 s\n");
            return 1;
        }
        ::QueryPerformanceCounter(&after);
        answers.push_back(ms(after.QuadPart - before.QuadPart));
        ::Sleep(intervalMs);
    }
    if (answers.empty())
        return 1;
    std::sort(answers.begin(), answers.end());
    const auto at = [&](double share) {
        return answers[std::min(
            answers.size() - 1,
            static_cast<std::size_t>(share * static_cast<double>(answers.size())))];
    };
    std::printf("answers=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", answers.size(), at(0.5),
                at(0.99), answers.back());
    return 0;
}
