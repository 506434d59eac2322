#include "runtime/windows_version.h"

#include <windows.h>

namespace orvane {

WindowsGeneration RunningWindowsGeneration() {
    // Not imported: ntdll is loaded in every process, and the program imports only the DLLs
    // its check allows.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto getVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(ntdll ? ::GetProcAddress(ntdll, "RtlGetVersion") : nullptr));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // Every system the launcher runs on has it; were it missing, the later generation is the
    // one whose decisions keep a file of unknown origin from running unasked.
    if (!getVersion || getVersion(&version) != 0)
        return WindowsGeneration::Windows10OrLater;
    return version.dwMajorVersion >= 10 ? WindowsGeneration::Windows10OrLater
                                        : WindowsGeneration::Before10;
}

}  // namespace orvane
