#pragma once
// The lobby web page, opened in the user's default browser.
#include <string>

#include "lobby/origin.h"

namespace orvane {

std::wstring LobbyPageAddress();  // https://<host>/index/lobby3/0-63
void OpenLobby();

// The sites lobby files may come from, as this build was configured.
[[nodiscard]] LobbyOrigins LobbyFileOrigins();

}  // namespace orvane
