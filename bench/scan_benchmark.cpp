// Times one watcher tick over a large downloads folder with nothing new in it, against a
// bare platform listing of the same folder, and prints the two and their ratio.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lobby/downloads_watcher.h"
#include "settings/settings.h"

namespace {

constexpr int kRepeats = 15;
constexpr double kRatioGoal = 1.3;
constexpr int kSizes[] = {1000, 10000, 50000};

std::wstring FileName(int index) {
    wchar_t name[32];
    std::swprintf(name, 32, L"lobby_%06d.bat", index);
    return name;
}

// Fills the folder with count .bat files; files left by an earlier run are kept.
bool CreateFiles(const std::wstring& folder, int count) {
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const HANDLE file = ::CreateFileW((folder + FileName(i)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        DWORD written = 0;
        ::WriteFile(file, "@echo off\r\n", 11, &written, nullptr);
        ::CloseHandle(file);
    }
    return true;
}

void RemoveFiles(const std::wstring& folder, int count) {
    for (int i = 0; i < count; ++i)
        ::DeleteFileW((folder + FileName(i)).c_str());
    ::RemoveDirectoryW(folder.c_str());
}

// What the platform costs at the least: FindFirstFileW / FindNextFileW over "*.bat".
std::size_t BareListing(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW((folder + L"*.bat").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    std::size_t files = 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++files;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return files;
}

template <typename Action>
double Milliseconds(Action action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One row of the table: the medians for a folder of that many files.
bool Measure(const std::wstring& folder, int size, bool& withinGoal) {
    orvane::Settings settings;
    settings.DownloadsFolder = folder;
    orvane::DownloadsWatcher watcher;
    watcher.Snapshot(settings.DownloadsFolder);
    int dispatched = 0;
    const orvane::DispatchFunction count = [&](const orvane::Settings&, std::wstring_view) {
        ++dispatched;
    };
    std::size_t listed = BareListing(folder);  // warms the platform's caches for both
    watcher.Scan(settings, count);

    std::vector<double> listing;
    std::vector<double> tick;
    for (int run = 0; run < kRepeats; ++run) {
        listing.push_back(Milliseconds([&] { listed = BareListing(folder); }));
        tick.push_back(Milliseconds([&] { watcher.Scan(settings, count); }));
    }
    if (dispatched != 0 || listed != static_cast<std::size_t>(size) ||
        watcher.SeenCount() != static_cast<std::size_t>(size)) {
        std::fprintf(stderr, "unexpected listing: %zu listed, %zu seen, %d dispatched\n", listed,
                     watcher.SeenCount(), dispatched);
        return false;
    }

    const double listingMs = Median(listing);
    const double tickMs = Median(tick);
    const double ratio = tickMs / listingMs;
    withinGoal = withinGoal && ratio <= kRatioGoal;
    std::printf("%8d  %12.2f  %12.2f  %7.2f\n", size, listingMs, tickMs, ratio);
    return true;
}

}  // namespace

// scan_benchmark [folder]: with a folder, the files are made there once and kept for the
// next run (creating 60,000 files takes minutes under Wine); without, in a temporary
// folder that is removed at the end.
int wmain(int argc, wchar_t** argv) {
    std::wstring base;
    const bool keep = argc > 1 && argv[1][0] != L'\0';
    if (keep) {
        base = argv[1];
        if (base.back() != L'\\')
            base += L'\\';
    } else {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        base = std::wstring(temp, length) + L"orvane-scan-benchmark-" +
               std::to_wstring(::GetCurrentProcessId()) + L"\\";
    }
    if (!::CreateDirectoryW(base.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "cannot create the benchmark folder\n");
        return 1;
    }

    std::printf(
        "Watcher tick without new files vs. bare FindFirstFileW/FindNextFileW (\"*.bat\"),\n"
        "median of %d runs each\n\n",
        kRepeats);
    std::printf("%8s  %12s  %12s  %7s\n", "files", "listing ms", "tick ms", "ratio");

    bool ok = true;
    bool withinGoal = true;
    for (const int size : kSizes) {
        const std::wstring folder = base + L"n" + std::to_wstring(size) + L"\\";
        ok = CreateFiles(folder, size) && Measure(folder, size, withinGoal);
        if (!keep)
            RemoveFiles(folder, size);
        if (!ok) {
            std::fprintf(stderr, "cannot prepare or list the folder of %d files\n", size);
            break;
        }
    }
    if (!keep)
        ::RemoveDirectoryW(base.c_str());
    if (!ok)
        return 1;
    std::printf("\nGoal: ratio at most %.1f at every size: %s\n", kRatioGoal,
                withinGoal ? "met" : "NOT met");
    return 0;
}
