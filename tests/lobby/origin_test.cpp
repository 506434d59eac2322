#include "lobby/origin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {

void PrintTo(const Origin& origin, std::ostream* out) {
    constexpr const char* kVerdicts[] = {"Lobby", "Foreign", "Unknown"};
    *out << kVerdicts[static_cast<int>(origin.verdict)] << " "
         << testing::PrintToString(origin.host);
}

namespace {

const LobbyOrigins kOrigins{L"lobby.example.org", {L"files.example.net", L"[2001:db8::1]"}};

// The note's lines as a browser writes them, the addresses given.
std::vector<std::wstring> Note(const wchar_t* zone, const wchar_t* referrer, const wchar_t* host) {
    std::vector<std::wstring> lines{L"[ZoneTransfer]", std::wstring(L"ZoneId=") + zone};
    if (referrer)
        lines.push_back(std::wstring(L"ReferrerUrl=") + referrer);
    if (host)
        lines.push_back(std::wstring(L"HostUrl=") + host);
    return lines;
}

// Where the browser says a download came from decides: its own address when that names a
// host, else the page it was started from; the restricted sites zone is refused whatever it
// names; no address at all says nothing.
TEST(JudgeOrigin, TakesTheDownloadsAddressThenThePageItCameFrom) {
    const std::wstring longLine =
        L"ReferrerUrl=https://lobby.example.org/?" + std::wstring(100 * 1024, L'a');
    const struct {
        const char* name;
        std::vector<std::wstring> lines;
        Origin origin;
    } cases[] = {
        {"the lobby's own file",
         Note(L"3", L"https://lobby.example.org/index/lobby3/0-63",
              L"https://lobby.example.org/match/42/host_42.bat"),
         {OriginVerdict::Lobby, L"lobby.example.org"}},
        {"a subdomain of the lobby",
         Note(L"3", nullptr, L"https://cdn.lobby.example.org/host.bat"),
         {OriginVerdict::Lobby, L"cdn.lobby.example.org"}},
        {"a file the lobby's page made itself",
         Note(L"3", L"https://lobby.example.org/",
              L"blob:https://lobby.example.org/0b5e1a7c-4f65-4c3e-9a51-2f0c8e7d9b11"),
         {OriginVerdict::Lobby, L"lobby.example.org"}},
        {"a file kept in the page's own storage",
         Note(L"3", nullptr, L"filesystem:https://lobby.example.org/temporary/host.bat"),
         {OriginVerdict::Lobby, L"lobby.example.org"}},
        {"another site's file, linked from the lobby's page",
         Note(L"3", L"https://lobby.example.org/index/lobby3/0-63",
              L"https://files.attacker.test/host_evil.bat"),
         {OriginVerdict::Foreign, L"files.attacker.test"}},
        {"a file another site's page made itself",
         Note(L"3", L"https://lobby.example.org/", L"blob:https://attacker.test/1234"),
         {OriginVerdict::Foreign, L"attacker.test"}},
        {"only the page: the lobby",
         Note(L"3", L"https://lobby.example.org/chat", nullptr),
         {OriginVerdict::Lobby, L"lobby.example.org"}},
        {"only the page: another site",
         Note(L"3", L"https://attacker.test/", nullptr),
         {OriginVerdict::Foreign, L"attacker.test"}},
        {"an address without a host, the page decides",
         Note(L"3", L"https://attacker.test/x", L"about:internet"),
         {OriginVerdict::Foreign, L"attacker.test"}},
        {"a data: download, from the lobby's page",
         Note(L"3", L"https://lobby.example.org/", L"data:application/x-bat;base64,QEVDSE8="),
         {OriginVerdict::Lobby, L"lobby.example.org"}},
        {"the restricted sites zone",
         Note(L"4", nullptr, L"https://lobby.example.org/host.bat"),
         {OriginVerdict::Foreign, L"lobby.example.org"}},
        {"the restricted sites zone, no address",
         Note(L"4", nullptr, nullptr),
         {OriginVerdict::Foreign, L""}},
        {"no address at all", Note(L"3", nullptr, nullptr), {}},
        {"an empty note", {}, {}},
        {"garbage", {L"\x0001\x0002 not a note", L"=", L"[", L"HostUrl"}, {}},
        {"keys outside the section", {L"HostUrl=https://attacker.test/"}, {}},
        {"a long address does not hide the lines after it",
         {L"[ZoneTransfer]", L"ZoneId=3", longLine, L"HostUrl=https://attacker.test/h.bat"},
         {OriginVerdict::Foreign, L"attacker.test"}},
        {"letter case, a byte-order mark, blanks, user, port, final dot",
         {L"\xFEFF[zonetransfer]", L" zoneid = 3 ",
          L"hosturl = HTTPS://player:secret@LOBBY.Example.org.:8443/h.bat?x=1#y"},
         {OriginVerdict::Lobby, L"lobby.example.org"}},
        {"look-alike: a host that ends like the lobby's",
         Note(L"3", nullptr, L"https://evil-lobby.example.org/h.bat"),
         {OriginVerdict::Foreign, L"evil-lobby.example.org"}},
        {"look-alike: the lobby's host inside another",
         Note(L"3", nullptr, L"https://lobby.example.org.evil.test/h.bat"),
         {OriginVerdict::Foreign, L"lobby.example.org.evil.test"}},
        {"look-alike: the lobby's host as a user name",
         Note(L"3", nullptr, L"https://lobby.example.org@evil.test/h.bat"),
         {OriginVerdict::Foreign, L"evil.test"}},
        {"a further download host the build lists",
         Note(L"3", nullptr, L"https://files.example.net/m/host.bat"),
         {OriginVerdict::Lobby, L"files.example.net"}},
        {"a subdomain of a further download host is another host",
         Note(L"3", nullptr, L"https://evil.files.example.net/host.bat"),
         {OriginVerdict::Foreign, L"evil.files.example.net"}},
        {"an IPv6 host with a port",
         Note(L"3", nullptr, L"http://[2001:DB8::1]:8080/host.bat"),
         {OriginVerdict::Lobby, L"[2001:db8::1]"}},
        {"another IPv6 host",
         Note(L"3", nullptr, L"http://[2001:db8::2]:8080/host.bat"),
         {OriginVerdict::Foreign, L"[2001:db8::2]"}},
        {"the first of each key counts",
         {L"[ZoneTransfer]", L"HostUrl=https://lobby.example.org/",
          L"HostUrl=https://attacker.test/"},
         {OriginVerdict::Lobby, L"lobby.example.org"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeOrigin(ParseZoneIdentifier(c.lines), kOrigins), c.origin);
    }
}

}  // namespace
}  // namespace orvane
