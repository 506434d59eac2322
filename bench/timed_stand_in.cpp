// Stands in for an emulator in the benchmark: its first act is to read the clock, which it
// appends to "<own path>.times.txt" as 100-ns units since 1601 (the system time, which
// under Wine is the Linux clock), one line per start, then exits.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using PreciseClock = void(WINAPI*)(LPFILETIME);

ULONGLONG Now() {
    FILETIME now{};
    // The precise clock where the system has one; else the plain one, which Wine serves from
    // the same source.
    const auto precise = reinterpret_cast<PreciseClock>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    if (precise != nullptr)
        precise(&now);
    else
        ::GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace

int wmain() {
    const ULONGLONG started = Now();
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%llu\n", started);
    wchar_t self[32768];
    const DWORD selfLength = ::GetModuleFileNameW(nullptr, self, 32768);
    const std::wstring timesPath = std::wstring(self, selfLength) + L".times.txt";
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE file = ::CreateFileW(timesPath.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
            ::CloseHandle(file);
            return 0;
        }
        ::Sleep(10);
    }
    return 1;
}
