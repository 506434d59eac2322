#pragma once
// Numbers the platform hands out in two 32-bit halves.
#include <windows.h>

namespace orvane {

[[nodiscard]] constexpr ULONGLONG JoinedHalves(DWORD high, DWORD low) {
    return (static_cast<ULONGLONG>(high) << 32) | low;
}

// A FILETIME as one number of 100 ns ticks.
[[nodiscard]] constexpr ULONGLONG TicksOf(const FILETIME& time) {
    return JoinedHalves(time.dwHighDateTime, time.dwLowDateTime);
}

}  // namespace orvane
