#pragma once
// Folders that Windows keeps for the user under fixed identifiers.
#include <string>

namespace orvane {

// The user's Downloads folder as Windows knows it, which follows a folder the user moved
// elsewhere (its Properties, Location), or "" when Windows cannot give it (for one, when
// that folder does not exist).
std::wstring KnownDownloadsFolder();

}  // namespace orvane
