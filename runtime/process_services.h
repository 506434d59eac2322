#pragma once
// Starting programs, the environment, the program's own name and a blocking pause.
#include <string>
#include <string_view>

namespace orvane {

// StartProgram options (a bit set).
inline constexpr unsigned kStartAndWait = 1;  // block until the started program has ended
inline constexpr unsigned kStartHidden = 2;   // hidden window, own hidden console

// 1 when the program was started, 0 when it cannot be started. An empty working folder
// lets the started program inherit the launcher's current folder.
int StartProgram(std::wstring_view program, std::wstring_view parameters,
                 std::wstring_view workingFolder, unsigned options);

// The command line StartProgram passes: the program in double quotes (unchanged when it
// already begins with one), then one blank and the parameters when there are any.
std::wstring BuildCommandLine(std::wstring_view program, std::wstring_view parameters);

// The variable's value, or "" when it is not set.
std::wstring ReadEnvironment(std::wstring_view name);

// Full path of the running executable, without a "\\?\" prefix.
std::wstring ProgramFileName();

// Sleeps; the first call raises the system timer resolution to 1 ms for the program's life.
void Pause(unsigned milliseconds);

}  // namespace orvane
