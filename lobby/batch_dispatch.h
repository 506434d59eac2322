#pragma once
// Checks one new lobby batch file, copies it into its emulator folder and starts it there.
#include <functional>
#include <string>
#include <string_view>

#include "lobby/dispatch_outcome.h"
#include "settings/settings.h"

namespace orvane {

// Checks the downloaded file of that name in the settings' downloads folder and, when it
// passes, moves it into its emulator folder and starts it there. Tells nobody: the outcome
// says what happened and why not.
[[nodiscard]] DispatchOutcome DispatchBatchFile(const Settings& settings,
                                                std::wstring_view fileName);

// Starts the copied batch file in its emulator folder; true when it was started.
using CopyStarter =
    std::function<bool(std::wstring_view copyPath, std::wstring_view emulatorFolder)>;

// DispatchBatchFile with the start of the copy handed in (the program starts it hidden with
// StartProgram), so that a start the platform refuses can be shown in tests.
[[nodiscard]] DispatchOutcome DispatchBatchFileStartingWith(const Settings& settings,
                                                            std::wstring_view fileName,
                                                            const CopyStarter& startCopy);

}  // namespace orvane
