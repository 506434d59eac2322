# The build's lobby hosts, as configured and as the program gets them: run with cmake -P.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/lobby_host.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lobby_host_case_list.cmake)

foreach(case IN LISTS orvane_lobby_host_cases)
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
