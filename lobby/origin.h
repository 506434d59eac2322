#pragma once
// Where a download came from, as the browser noted beside it ("Zone.Identifier": the zone,
// the download's address and the page it was started from), and whether that is the lobby.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The sites lobby files may come from: the lobby's host and its subdomains, and the further
// download hosts the build lists (each by itself); each in lower case without a final dot or
// a port, as the build takes the hosts it is configured with.
struct LobbyOrigins {
    std::wstring lobbyHost;
    std::vector<std::wstring> fileHosts;
};

// What the note says, as far as the check reads it.
struct RecordedOrigin {
    std::optional<long long> zoneId;
    std::optional<std::wstring> hostUrl;      // the download's address
    std::optional<std::wstring> referrerUrl;  // the page the download was started from

    [[nodiscard]] bool operator==(const RecordedOrigin&) const = default;
};

// The keys of the note's [ZoneTransfer] section, from its lines (letter case of keys and of
// the section's name does not matter; blanks around keys and values are dropped).
[[nodiscard]] RecordedOrigin ParseZoneIdentifier(const std::vector<std::wstring>& lines);

// The host an address names: that of "scheme://[user@]host[:port]/…", and for "blob:" and
// "filesystem:" addresses that of the address inside; nothing for an address without one
// (about:, data:, garbage).
[[nodiscard]] std::optional<std::wstring> HostOfAddress(std::wstring_view address);

enum class OriginVerdict {
    Lobby,    // from the lobby, or a download host it lists
    Foreign,  // from elsewhere, or from the restricted sites zone: refused
    Unknown,  // the note names no address (or there is none): as before, the file runs
};

struct Origin {
    OriginVerdict verdict = OriginVerdict::Unknown;
    std::wstring host;  // the host that decided; "" when none

    [[nodiscard]] bool operator==(const Origin&) const = default;
};

// The download's address decides when it names a host; else the page it was started from.
// A file from the restricted sites zone is foreign whatever it names.
[[nodiscard]] Origin JudgeOrigin(const RecordedOrigin& recorded, const LobbyOrigins& origins);

}  // namespace orvane
