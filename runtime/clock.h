#pragma once
// Time as the program counts it: milliseconds from some fixed moment.
#include <windows.h>

#include <functional>

namespace orvane {

using Milliseconds = unsigned long long;

// Tells the time: GetTickCount64 in the program; tests set the time themselves.
using Clock = std::function<Milliseconds()>;

[[nodiscard]] inline Milliseconds SystemTime() {
    return ::GetTickCount64();
}

}  // namespace orvane
