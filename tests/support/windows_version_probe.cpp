// Tells, by its exit code, which Windows the system says it runs: 10 for Windows 10 or later,
// 7 for an earlier one. Copied under a name of its own, it is told what Wine is set to tell
// programs of that name.
#include "runtime/windows_version.h"

int wmain() {
    return orvane::RunningWindowsGeneration() == orvane::WindowsGeneration::Windows10OrLater ? 10
                                                                                             : 7;
}
