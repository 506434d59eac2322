#include "app/lobby_page.h"

#include "runtime/process_services.h"

// The build sets the host from its ORVANE_LOBBY_HOST cache variable.
#ifndef ORVANE_LOBBY_HOST
#define ORVANE_LOBBY_HOST L"lobby.example.org"
#endif

namespace orvane {

std::wstring LobbyPageAddress() {
    return std::wstring(L"https://") + ORVANE_LOBBY_HOST + L"/index/lobby3/0-63";
}

void OpenLobby() {
    // "start" hands the address to the default browser; the interpreter's own console
    // stays hidden. A failed start is not worth a message: the button can be pressed again.
    (void)StartProgram(L"cmd.exe", L"/c start " + LobbyPageAddress(), L"", kStartHidden);
}

}  // namespace orvane
