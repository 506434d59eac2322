# The build's lobby hosts, as configured and as the program gets them: run with cmake -P.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/lobby_host.cmake)

set(cases
    "lobby.example.org|lobby.example.org"
    "https://Lobby.Example.ORG/|lobby.example.org"
    "https://lobby.example.org:8443/index/lobby3/0-63|lobby.example.org"
    "LOBBY.example.org.|lobby.example.org"
    "  lobby.example.org  |lobby.example.org"
    "http://user:secret@lobby.example.org|lobby.example.org"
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
    "lobby.example.org:http|"
    "лобби.рф|")
foreach(case IN LISTS cases)
    # Split by hand: a list would not split inside "[…]".
    string(FIND "${case}" "|" bar)
    string(SUBSTRING "${case}" 0 ${bar} value)
    math(EXPR rest "${bar} + 1")
    string(SUBSTRING "${case}" ${rest} -1 expected)
    orvane_normalise_host("${value}" host)
    if(NOT host STREQUAL expected)
        message(SEND_ERROR "\"${value}\" gave \"${host}\", not \"${expected}\"")
    endif()
endforeach()
