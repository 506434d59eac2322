#pragma once
// Checks one new lobby batch file, copies it into its emulator folder and starts it there.
#include <string>
#include <string_view>

namespace orvane {

// The downloaded file's full path: the folder and the name joined with one "\" (none is
// added when the folder already ends in a separator).
std::wstring BatchPathFor(std::wstring_view downloadsFolder, std::wstring_view fileName);

void DispatchBatchFile(std::wstring_view fileName);

}  // namespace orvane
