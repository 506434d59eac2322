#include "app/lobby_page.h"

#include "app/lobby_host.h"
#include "runtime/process_services.h"

namespace orvane {

std::wstring LobbyPageAddress() {
    return std::wstring(L"https://") + kLobbyHost + L"/index/lobby3/0-63";
}

LobbyOrigins LobbyFileOrigins() {
    return {kLobbyHost, ConfiguredHosts(kLobbyFileHosts)};
}

void OpenLobby() {
    // "start" hands the address to the default browser; the interpreter's own console
    // stays hidden. A failed start is not worth a message: the button can be pressed again.
    (void)StartProgram(L"cmd.exe", L"/c start " + LobbyPageAddress(), L"", StartOptions::Hidden);
}

}  // namespace orvane
