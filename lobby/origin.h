#pragma once
// Where a download came from, as the browser noted beside it ("Zone.Identifier": the zone,
// the download's address and the page it was started from), and whether that is the lobby.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/windows_version.h"
#include "runtime/zone_identifier.h"

namespace orvane {

// The sites lobby files may come from: the lobby's host and its subdomains, and the further
// download hosts the build lists (each by itself); each in lower case without a final dot or
// a port, as the build takes the hosts it is configured with.
struct LobbyOrigins {
    std::wstring lobbyHost;
    std::vector<std::wstring> fileHosts;
};

// The host an address names: that of "scheme://[user@]host[:port]/…", and for "blob:" and
// "filesystem:" addresses that of the address inside; nothing for an address without one
// (about:, data:, garbage).
[[nodiscard]] std::optional<std::wstring> HostOfAddress(std::wstring_view address);

enum class OriginVerdict {
    Lobby,               // from the lobby or a download host it lists: runs
    Foreign,             // from another site, or a note that cannot be read: refused
    Restricted,          // Windows placed its source among the restricted sites: refused
    Ask,                 // the browser did not record its address: the player decides
    AddressNotRecorded,  // no address, on a system that never records one: runs
    TrustedZone,         // no address, from this computer, the local network or a trusted site
    NoNote,              // no note at all (turned off, or a volume without them): runs
};

// Whether a file of that verdict runs without asking.
[[nodiscard]] constexpr bool Runs(OriginVerdict verdict) {
    return verdict == OriginVerdict::Lobby || verdict == OriginVerdict::AddressNotRecorded ||
           verdict == OriginVerdict::TrustedZone || verdict == OriginVerdict::NoNote;
}

struct Origin {
    OriginVerdict verdict = OriginVerdict::NoNote;
    // The host that decided; for Restricted the one noted, if any; "" when none was read.
    std::wstring host;

    [[nodiscard]] bool operator==(const Origin&) const = default;
};

// What the note beside a download says about running it. The download's address decides when
// it names a host, else the page it was started from; the restricted sites zone is refused
// whatever they name. A note that names no host at all leaves it to the zone and to the
// system: before Windows 10 no download's address is ever recorded. A note still held by the
// program writing it is the caller's to wait for; taken as it is, it counts as unreadable.
[[nodiscard]] Origin DecideOrigin(const NoteOfDownload& note, const LobbyOrigins& origins,
                                  WindowsGeneration windows);

}  // namespace orvane
