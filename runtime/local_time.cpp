#include "runtime/local_time.h"

#include <windows.h>

#include "runtime/win32_numbers.h"

namespace orvane {

namespace {

long long MinutesOf(const SYSTEMTIME& time) {
    FILETIME file{};
    if (!::SystemTimeToFileTime(&time, &file))
        return 0;
    return static_cast<long long>(TicksOf(file) / 600000000ULL);  // 100 ns ticks in a minute
}

}  // namespace

LocalTime CurrentLocalTime() {
    SYSTEMTIME utc{};
    ::GetSystemTime(&utc);
    SYSTEMTIME local = utc;
    // The offset that holds at this very moment, summer time or not.
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        local = utc;
    return {local.wYear,
            local.wMonth,
            local.wDay,
            local.wHour,
            local.wMinute,
            local.wSecond,
            static_cast<int>(MinutesOf(local) - MinutesOf(utc))};
}

}  // namespace orvane
