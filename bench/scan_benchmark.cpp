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

constexpr int kRepeats = 9;
constexpr double kRatioGoal = 1.3;
constexpr int kSizes[] = {1000, 10000, 50000};

std::wstring FileName(int index) {
    wchar_t name[32];
    std::swprintf(name, 32, L"lobby_%06d.bat", index);
    return name;
}

bool CreateFiles(const std::wstring& folder, int from, int to) {
    for (int i = from; i < to; ++i) {
        const HANDLE file = ::CreateFileW((folder + FileName(i)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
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

}  // namespace

int main() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::wstring folder = std::wstring(temp, length) + L"orvane-scan-benchmark-" +
                                std::to_wstring(::GetCurrentProcessId()) + L"\\";
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create the benchmark folder\n");
        return 1;
    }
    orvane::TheSettings.DownloadsFolder = folder;

    std::printf(
        "Watcher tick without new files vs. bare FindFirstFileW/FindNextFileW (\"*.bat\"),\n"
        "median of %d runs each\n\n",
        kRepeats);
    std::printf("%8s  %12s  %12s  %7s\n", "files", "listing ms", "tick ms", "ratio");

    int created = 0;
    bool withinGoal = true;
    for (const int size : kSizes) {
        if (!CreateFiles(folder, created, size)) {
            std::fprintf(stderr, "cannot create the files\n");
            RemoveFiles(folder, size);
            return 1;
        }
        created = size;

        orvane::SnapshotDownloads();
        int dispatched = 0;
        const orvane::DispatchFunction count = [&](std::wstring_view) { ++dispatched; };
        std::size_t listed = BareListing(folder);  // warms the platform's caches for both
        orvane::ScanDownloads(count);

        std::vector<double> listing;
        std::vector<double> tick;
        for (int run = 0; run < kRepeats; ++run) {
            listing.push_back(Milliseconds([&] { listed = BareListing(folder); }));
            tick.push_back(Milliseconds([&] { orvane::ScanDownloads(count); }));
        }
        if (dispatched != 0 || listed != static_cast<std::size_t>(size) ||
            orvane::SeenBatchFiles.size() != static_cast<std::size_t>(size)) {
            std::fprintf(stderr, "unexpected listing: %zu listed, %zu seen, %d dispatched\n",
                         listed, orvane::SeenBatchFiles.size(), dispatched);
            RemoveFiles(folder, created);
            return 1;
        }

        const double listingMs = Median(listing);
        const double tickMs = Median(tick);
        const double ratio = tickMs / listingMs;
        withinGoal = withinGoal && ratio <= kRatioGoal;
        std::printf("%8d  %12.2f  %12.2f  %7.2f\n", size, listingMs, tickMs, ratio);
    }
    std::printf("\nGoal: ratio at most %.1f at every size: %s\n", kRatioGoal,
                withinGoal ? "met" : "NOT met");

    RemoveFiles(folder, created);
    return 0;
}
