#include "app/lobby_page.h"

#include "app/lobby_host.h"
#include "runtime/process_services.h"

namespace orvane {

std::wstring LobbyPageAddress() {
    return std::wstring(L"https://") + kLobbyHost + L"/index/lobby3/0-63";
}

LobbyOrigins LobbyFileOrigins() {
    // The build has normalised the hosts and joined the further ones with ";".
    LobbyOrigins origins{kLobbyHost, {}};
    for (std::wstring_view rest = kLobbyFileHosts; !rest.empty();) {
        const std::size_t end = rest.find(L';');
        if (end != 0)
            origins.fileHosts.emplace_back(rest.substr(0, end));
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
    }
    return origins;
}

void OpenLobby() {
    // "start" hands the address to the default browser; the interpreter's own console
    // stays hidden. A failed start is not worth a message: the button can be pressed again.
    (void)StartProgram(L"cmd.exe", L"/c start " + LobbyPageAddress(), L"", StartOptions::Hidden);
}

}  // namespace orvane
