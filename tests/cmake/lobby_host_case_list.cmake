# Configured host values and the host the build takes from each ("" where it refuses the
# value), as "<value>|<host>". The build's normalisation is tested against them
# (lobby_host_cases.cmake), and so is the program's own reading of addresses (generated into
# a C++ table by tests/lobby/CMakeLists.txt): the two cannot drift apart.
set(orvane_lobby_host_cases
    "lobby.example.org|lobby.example.org"
    "https://Lobby.Example.ORG/|lobby.example.org"
    "https://lobby.example.org:8443/index/lobby3/0-63|lobby.example.org"
    "LOBBY.example.org.|lobby.example.org"
    "  lobby.example.org  |lobby.example.org"
    "http://user:secret@lobby.example.org|lobby.example.org"
    "player@lobby.example.org:|lobby.example.org"
    "lobby.example.org?page=1#top|lobby.example.org"
    "xn--80aaxitdbjk.xn--p1ai|xn--80aaxitdbjk.xn--p1ai"
    "[2001:DB8::1]:8080|[2001:db8::1]"
    "https://[2001:db8::1]/|[2001:db8::1]"
    "lobby.example.org\\\\path|lobby.example.org"
    "|"
    "   |"
    "https://|"
    "lobby example.org|"
    "lobby..example.org|"
    ".lobby.example.org|"
    "lobby.example.org..|"
    "lobby.example.org:http|"
    "лобби.рф|")
