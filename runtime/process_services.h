#pragma once
// Starting programs, the environment, the program's own name and a blocking pause.
#include <string>
#include <string_view>

#include "runtime/unique_handles.h"

namespace orvane {

// StartProgram options, a set of flags.
enum class StartOptions : unsigned {
    None = 0,
    Wait = 1,    // block until the started program has ended
    Hidden = 2,  // hidden window, own hidden console
};
constexpr StartOptions operator|(StartOptions a, StartOptions b) {
    return static_cast<StartOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(StartOptions set, StartOptions option) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

// True when the program was started, false when it cannot be started. An empty working
// folder lets the started program inherit the launcher's current folder.
[[nodiscard]] bool StartProgram(std::wstring_view program, std::wstring_view parameters,
                                std::wstring_view workingFolder, StartOptions options);

// A batch file started by StartBatchFile: the command interpreter that runs it, which ends
// when the file's last line has (a program a line starts runs as long as that line), and,
// where the system lets one be made, a job that holds the interpreter and whatever it
// starts. The job does not end its processes when it is closed.
struct StartedBatch {
    bool started = false;
    UniqueKernelHandle process;  // empty when nothing was started
    UniqueKernelHandle job;      // empty where the system gave none
};

// Runs the batch file of that bare name in the folder with the system's command interpreter,
// hidden, the folder its working folder. The interpreter reads nothing of the folder's path
// (a "%" there is no variable to it) and none of the player's own settings for it; the name
// must hold no "%".
[[nodiscard]] StartedBatch StartBatchFile(std::wstring_view folder, std::wstring_view name);

// Whether a process of the job still runs: one the batch file started and left running
// when its interpreter ended. False for no job, or one that cannot be asked.
[[nodiscard]] bool JobHasProcesses(HANDLE job);

// The command line StartBatchFile passes to the interpreter.
[[nodiscard]] std::wstring BatchCommandLine(std::wstring_view name);

// Whether the paths are short enough for StartProgram: the platform starts no program, and
// the command interpreter runs no batch file, whose full path is MAX_PATH (260) characters
// or more, nor in a working folder of that length, although such files can be copied and
// read. An empty working folder is not checked.
[[nodiscard]] bool IsStartablePath(std::wstring_view program, std::wstring_view workingFolder);

// The command line StartProgram passes: the program in double quotes (unchanged when it
// already begins with one), then one blank and the parameters when there are any.
std::wstring BuildCommandLine(std::wstring_view program, std::wstring_view parameters);

// The variable's value, or "" when it is not set.
std::wstring ReadEnvironment(std::wstring_view name);

// Full path of the running executable, without a "\\?\" prefix.
std::wstring ProgramFileName();

}  // namespace orvane
