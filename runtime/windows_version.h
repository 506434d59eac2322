#pragma once
// Which Windows the system really runs, as far as the launcher's decisions need it.
namespace orvane {

enum class WindowsGeneration {
    Before10,          // 7, 8 and 8.1: a download's note holds its zone alone
    Windows10OrLater,  // browsers may note a download's address and the page it came from
};

// The version the system itself reports (RtlGetVersion), not the one a program is told
// according to its manifest.
[[nodiscard]] WindowsGeneration RunningWindowsGeneration();

}  // namespace orvane
