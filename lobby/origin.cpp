#include "lobby/origin.h"

#include <algorithm>

#include "runtime/ascii_text.h"

namespace orvane {

namespace {

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r'))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

bool IsHostNameCharacter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || IsDigit(c) || c == L'-' || c == L'_' || c == L'.';
}

bool IsSchemeCharacter(wchar_t c) {
    const wchar_t lower = LowerAscii(c);
    return (lower >= L'a' && lower <= L'z') || IsDigit(c) || c == L'+' || c == L'-' || c == L'.';
}

// A host as hosts are compared: lower case, without a final dot; "[…]" kept around an IPv6
// address. Nothing when it is no host name.
std::optional<std::wstring> NormalisedHostName(std::wstring_view host) {
    std::wstring name(host);
    std::transform(name.begin(), name.end(), name.begin(), LowerAscii);
    if (!name.empty() && name.front() == L'[') {
        const bool address =
            name.size() > 2 && name.back() == L']' &&
            std::all_of(name.begin() + 1, name.end() - 1, [](wchar_t c) {
                return IsDigit(c) || (c >= L'a' && c <= L'f') || c == L':' || c == L'.';
            });
        return address ? std::optional(name) : std::nullopt;
    }
    if (!name.empty() && name.back() == L'.')
        name.pop_back();
    if (name.empty() || name.front() == L'.' || name.back() == L'.' ||
        name.find(L"..") != std::wstring::npos ||
        !std::all_of(name.begin(), name.end(), IsHostNameCharacter)) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::optional<std::wstring> HostOfAddress(std::wstring_view address) {
    address = Trimmed(address);
    // A file a page made itself, or kept in its own storage: the page's origin is inside.
    for (const std::wstring_view wrapper :
         {std::wstring_view(L"blob:"), std::wstring_view(L"filesystem:")}) {
        if (StartsWithIgnoringAsciiCase(address, wrapper)) {
            address.remove_prefix(wrapper.size());
            break;
        }
    }
    const std::size_t separator = address.find(L"://");
    if (separator == 0 || separator == std::wstring_view::npos ||
        !std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(separator),
                     IsSchemeCharacter)) {
        return std::nullopt;
    }
    std::wstring_view authority = address.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of(L"/?#\\"));
    if (const std::size_t at = authority.rfind(L'@'); at != std::wstring_view::npos)
        authority.remove_prefix(at + 1);  // user and password
    std::wstring_view host = authority;
    std::wstring_view port;
    if (!authority.empty() && authority.front() == L'[') {
        const std::size_t close = authority.find(L']');
        if (close == std::wstring_view::npos)
            return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::wstring_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != L':')
            return std::nullopt;
        port = rest.empty() ? rest : rest.substr(1);
    } else if (const std::size_t colon = authority.rfind(L':'); colon != std::wstring_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (!std::all_of(port.begin(), port.end(), IsDigit))
        return std::nullopt;
    return NormalisedHostName(host);
}

Origin DecideOrigin(const NoteOfDownload& note, const LobbyOrigins& origins,
                    WindowsGeneration windows) {
    switch (note.state) {
        case NoteState::Missing:
            return {OriginVerdict::NoNote, L""};
        case NoteState::Held:
        case NoteState::Unreadable:
            // No browser writes such a note: whoever did may have hidden any address in it.
            return {OriginVerdict::Foreign, L""};
        case NoteState::Read:
            break;
    }
    const RecordedOrigin& recorded = note.recorded;
    const auto hostOf = [](const std::optional<std::wstring>& address) {
        return address ? HostOfAddress(*address) : std::nullopt;
    };
    // The download's own address names the site the file came from; a link on the lobby's
    // page to another site's file is still another site's file. A page that made the file
    // itself ("about:internet", "data:") leaves the page to decide.
    std::optional<std::wstring> deciding = hostOf(recorded.hostUrl);
    if (!deciding)
        deciding = hostOf(recorded.referrerUrl);
    constexpr long long kRestrictedSitesZone = 4;
    constexpr long long kInternetZone = 3;
    if (recorded.zoneId == kRestrictedSitesZone)
        return {OriginVerdict::Restricted, deciding.value_or(L"")};
    if (!deciding) {
        // A browser records no address for a private window, a page that made the file itself
        // or a very long address, and any site can make its download look so.
        if (recorded.zoneId && *recorded.zoneId < kInternetZone)
            return {OriginVerdict::TrustedZone, L""};
        return {windows == WindowsGeneration::Before10 ? OriginVerdict::AddressNotRecorded
                                                       : OriginVerdict::Ask,
                L""};
    }
    const std::wstring& host = *deciding;
    const std::wstring& lobby = origins.lobbyHost;
    const bool fromLobby =
        !lobby.empty() &&
        (host == lobby || (host.size() > lobby.size() + 1 && host.ends_with(lobby) &&
                           host[host.size() - lobby.size() - 1] == L'.'));
    const bool listed = std::find(origins.fileHosts.begin(), origins.fileHosts.end(), host) !=
                        origins.fileHosts.end();
    return {fromLobby || listed ? OriginVerdict::Lobby : OriginVerdict::Foreign, host};
}

}  // namespace orvane
