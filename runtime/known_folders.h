#pragma once
// Folders that Windows keeps for the user under fixed identifiers.
#include <string>

namespace orvane {

// The user's Downloads folder as Windows knows it, which follows a folder the user moved
// elsewhere (its Properties, Location), whether or not it exists just now; "" when Windows
// cannot name it.
std::wstring KnownDownloadsFolder();

}  // namespace orvane
