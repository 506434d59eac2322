#include "lobby/origin.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvane {

void PrintTo(const Origin& origin, std::ostream* out) {
    constexpr const char* kVerdicts[] = {
        "Lobby", "Foreign", "Restricted", "Ask", "AddressNotRecorded", "TrustedZone", "NoNote"};
    *out << kVerdicts[static_cast<int>(origin.verdict)] << " "
         << testing::PrintToString(origin.host);
}

namespace {

const LobbyOrigins kOrigins{L"lobby.example.org", {L"files.example.net", L"[2001:db8::1]"}};

// A note as a browser writes it, read as the launcher reads it.
NoteOfDownload Parsed(std::string_view bytes) {
    ZoneNoteParser parser;
    parser.Feed(bytes);
    return parser.End();
}

// The note's record, the addresses given; a zone of nullptr is none.
NoteOfDownload Note(const wchar_t* zone, const wchar_t* referrer, const wchar_t* host) {
    NoteOfDownload note{NoteState::Read, {}};
    if (zone)
        note.recorded.zoneId = std::stoll(zone);
    if (referrer)
        note.recorded.referrerUrl = referrer;
    if (host)
        note.recorded.hostUrl = host;
    return note;
}

// The same note in UTF-16 LE with its byte-order mark.
std::string Utf16(std::wstring_view text) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Where the browser says a download came from decides: its own address when that names a
// host, else the page it was started from. The restricted sites zone is refused whatever it
// names; a note that names no host runs from the trusted zones, and otherwise the player is
// asked, except before Windows 10, whose browsers never record an address. A note that cannot
// be read is refused; no note at all runs.
TEST(DecideOrigin, TheNoteAndTheSystemDecideWhetherAFileRuns) {
    const Origin ask{OriginVerdict::Ask, L""};
    const Origin notRecorded{OriginVerdict::AddressNotRecorded, L""};
    const Origin unknown{OriginVerdict::Foreign, L""};
    const struct {
        const char* name;
        NoteOfDownload note;
        Origin origin;                                  // on Windows 10 or later
        std::optional<Origin> before10 = std::nullopt;  // when that differs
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
        {"a data: file from the lobby's page",
         Note(L"3", L"https://lobby.example.org/", L"data:application/x-bat;base64,QEVDSE8="),
         {OriginVerdict::Lobby, L"lobby.example.org"}},
        {"the restricted sites zone, the lobby's own address",
         Note(L"4", L"https://lobby.example.org/", L"https://lobby.example.org/host.bat"),
         {OriginVerdict::Restricted, L"lobby.example.org"}},
        {"the restricted sites zone, only the page",
         Note(L"4", L"https://attacker.test/", L"about:internet"),
         {OriginVerdict::Restricted, L"attacker.test"}},
        {"the restricted sites zone, no address",
         Note(L"4", nullptr, nullptr),
         {OriginVerdict::Restricted, L""}},
        {"a hidden origin: the Internet, about:internet and no page",
         Note(L"3", nullptr, L"about:internet"), ask, notRecorded},
        {"the zone alone", Note(L"3", nullptr, nullptr), ask, notRecorded},
        {"no zone and no address", Note(nullptr, nullptr, nullptr), ask, notRecorded},
        {"a zone of its own beyond the restricted sites", Note(L"5", nullptr, nullptr), ask,
         notRecorded},
        {"a data: file with no page", Note(L"3", nullptr, L"data:,x"), ask, notRecorded},
        {"this computer", Note(L"0", nullptr, nullptr), {OriginVerdict::TrustedZone, L""}},
        {"the local network",
         Note(L"1", nullptr, L"about:internet"),
         {OriginVerdict::TrustedZone, L""}},
        {"a trusted site", Note(L"2", nullptr, nullptr), {OriginVerdict::TrustedZone, L""}},
        {"a trusted zone with another site's address",
         Note(L"2", nullptr, L"https://attacker.test/h.bat"),
         {OriginVerdict::Foreign, L"attacker.test"}},
        {"no note", NoteOfDownload{NoteState::Missing, {}}, {OriginVerdict::NoNote, L""}},
        {"an unreadable note", NoteOfDownload{NoteState::Unreadable, {}}, unknown},
        {"a note still held, taken as it is", NoteOfDownload{NoteState::Held, {}}, unknown},
        {"UTF-16 naming another site",
         Parsed(Utf16(L"[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://attacker.test/h.bat\r\n")),
         {OriginVerdict::Foreign, L"attacker.test"}},
        {"a line cut to the lobby's host",
         Parsed("[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://lobby.example.org:" +
                std::string(70000, '1') + "@evil.example.com/x.bat\r\n"),
         unknown},
        {"letter case, blanks, user, port, final dot",
         Parsed("[zonetransfer]\r\n zoneid = 3 \r\n"
                "hosturl = HTTPS://player:secret@LOBBY.Example.org.:8443/h.bat?x=1#y\r\n"),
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
        {"a host with two final dots names none",
         Note(L"3", nullptr, L"https://lobby.example.org../h.bat"), ask, notRecorded},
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideOrigin(c.note, kOrigins, WindowsGeneration::Windows10OrLater), c.origin);
        EXPECT_EQ(DecideOrigin(c.note, kOrigins, WindowsGeneration::Before10),
                  c.before10.value_or(c.origin));
    }
}

TEST(DecideOrigin, OnlyTheVerdictsThatNeedNoAnswerRun) {
    EXPECT_TRUE(Runs(OriginVerdict::Lobby));
    EXPECT_TRUE(Runs(OriginVerdict::AddressNotRecorded));
    EXPECT_TRUE(Runs(OriginVerdict::TrustedZone));
    EXPECT_TRUE(Runs(OriginVerdict::NoNote));
    EXPECT_FALSE(Runs(OriginVerdict::Foreign));
    EXPECT_FALSE(Runs(OriginVerdict::Restricted));
    EXPECT_FALSE(Runs(OriginVerdict::Ask));
}

// The build normalises the hosts it is configured with (cmake/lobby_host.cmake); the program
// reads hosts from notes. Each configured value, read by the program as the address it would
// stand for, names the host the build made of it, or none where the build refuses it.
TEST(HostOfAddress, ReadsTheBuildsConfiguredHostsAsTheBuildDoes) {
    const struct {
        std::wstring_view value;
        std::wstring_view host;
    } cases[] = {
#include "lobby_host_cases.inc"
    };
    ASSERT_GT(std::size(cases), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
        std::wstring_view value = c.value;
        // The build drops blanks around a value before it reads it, as the note's reader does.
        while (!value.empty() && (value.front() == L' ' || value.front() == L'\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == L' ' || value.back() == L'\t'))
            value.remove_suffix(1);
        const std::optional<std::wstring> host =
            value.find(L"://") != std::wstring_view::npos
                ? HostOfAddress(value)
                : HostOfAddress(L"https://" + std::wstring(value) + L"/");
        EXPECT_EQ(host.value_or(L""), c.host);
    }
}

}  // namespace
}  // namespace orvane
