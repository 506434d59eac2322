#pragma once
// Checks one new lobby batch file, copies it into its emulator folder and starts it there.
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace orvane {

// The downloaded file's full path: the folder and the name joined with one "\" (none is
// added when the folder already ends in a separator).
[[nodiscard]] std::wstring BatchPathFor(std::wstring_view downloadsFolder,
                                        std::wstring_view fileName);

// Checks the downloaded file of that name in the settings' downloads folder and, when it
// passes, moves it into its emulator folder and starts it there. Tells the user why not,
// except for a name without a role token, which is left alone in silence.
void DispatchBatchFile(const Settings& settings, std::wstring_view fileName);

}  // namespace orvane
