#include "lobby/origin.h"

#include <algorithm>

#include "runtime/ascii_text.h"

namespace orvane {

namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() &&
           (text.front() == L' ' || text.front() == L'\t' || text.front() == kByteOrderMark))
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

std::optional<long long> Integer(std::wstring_view text) {
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    long long value = 0;
    for (const wchar_t c : text)
        value = value * 10 + (c - L'0');
    return value;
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
    if (name.empty() || name.front() == L'.' || name.find(L"..") != std::wstring::npos ||
        !std::all_of(name.begin(), name.end(), IsHostNameCharacter)) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

RecordedOrigin ParseZoneIdentifier(const std::vector<std::wstring>& lines) {
    RecordedOrigin recorded;
    bool inSection = false;
    for (const std::wstring& line : lines) {
        const std::wstring_view text = Trimmed(line);
        if (text.empty())
            continue;
        if (text.front() == L'[') {
            inSection =
                text.size() >= 2 && text.back() == L']' &&
                EqualsIgnoringAsciiCase(Trimmed(text.substr(1, text.size() - 2)), L"ZoneTransfer");
            continue;
        }
        const std::size_t equals = text.find(L'=');
        if (!inSection || equals == std::wstring_view::npos)
            continue;
        const std::wstring_view key = Trimmed(text.substr(0, equals));
        const std::wstring_view value = Trimmed(text.substr(equals + 1));
        // The first of each counts, as a reader of such notes takes it.
        if (EqualsIgnoringAsciiCase(key, L"ZoneId") && !recorded.zoneId) {
            recorded.zoneId = Integer(value);
        } else if (EqualsIgnoringAsciiCase(key, L"HostUrl") && !recorded.hostUrl) {
            recorded.hostUrl = std::wstring(value);
        } else if (EqualsIgnoringAsciiCase(key, L"ReferrerUrl") && !recorded.referrerUrl) {
            recorded.referrerUrl = std::wstring(value);
        }
    }
    return recorded;
}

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

Origin JudgeOrigin(const RecordedOrigin& recorded, const LobbyOrigins& origins) {
    const auto hostOf = [](const std::optional<std::wstring>& address) {
        return address ? HostOfAddress(*address) : std::nullopt;
    };
    // The download's own address names the site the file came from; a link on the lobby's
    // page to another site's file is still another site's file.
    std::optional<std::wstring> deciding = hostOf(recorded.hostUrl);
    if (!deciding)
        deciding = hostOf(recorded.referrerUrl);
    constexpr long long kRestrictedSitesZone = 4;
    if (recorded.zoneId == kRestrictedSitesZone)
        return {OriginVerdict::Foreign, deciding.value_or(L"")};
    if (!deciding)
        return {};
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
