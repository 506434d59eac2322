#pragma once
// The lobby web page, opened in the user's default browser.
#include <string>

namespace orvane {

std::wstring LobbyPageAddress();  // https://<host>/index/lobby3/0-63
void OpenLobby();

}  // namespace orvane
