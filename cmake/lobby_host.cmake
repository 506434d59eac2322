# The hosts lobby files may come from, as the build is configured with them: written as a
# player might paste them ("https://Lobby.Example.org:443/"), they are taken as the program
# compares hosts ("lobby.example.org"). A value that names no host stops the configuration.

# orvane_normalise_host(<value> <out>): the host the value names, in lower case, without a
# final dot, a port, a user or a path; "[…]" kept around an IPv6 address. "" when it names no
# host.
function(orvane_normalise_host value out)
    string(STRIP "${value}" host)
    string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" host "${host}")
    string(REGEX REPLACE "[/?#\\].*$" "" host "${host}")
    string(REGEX REPLACE "^.*@" "" host "${host}")
    string(TOLOWER "${host}" host)
    if(host MATCHES "^\\[([0-9a-f:.]+)\\](:[0-9]*)?$")
        set(host "[${CMAKE_MATCH_1}]")
    else()
        string(REGEX REPLACE ":[0-9]*$" "" host "${host}")
        string(REGEX REPLACE "\\.$" "" host "${host}")
        if(NOT host MATCHES "^[a-z0-9_-]+(\\.[a-z0-9_-]+)*$")
            set(host "")
        endif()
    endif()
    set(${out} "${host}" PARENT_SCOPE)
endfunction()

# orvane_normalise_hosts(<values> <setting> <out>): each host of a list separated by ";", "," or blanks,
# normalised, joined with ";"; stops the configuration at one that names no host.
function(orvane_normalise_hosts values setting out)
    string(REGEX REPLACE "[,; \t]+" ";" items "${values}")
    set(hosts "")
    foreach(item IN LISTS items)
        if(item STREQUAL "")
            continue()
        endif()
        orvane_normalise_host("${item}" host)
        if(host STREQUAL "")
            message(FATAL_ERROR "${setting}: \"${item}\" names no host; give host names such "
                                "as files.example.org")
        endif()
        list(APPEND hosts "${host}")
    endforeach()
    list(JOIN hosts ";" joined)
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()
