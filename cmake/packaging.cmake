# The release archive: OrvanePvPLauncher-<version>-win64.zip with the program, the player
# guide in Russian and SHA256SUMS for both. Made by scripts/package.sh (cpack).
#
# A build that still opens the example lobby host is no release: its archive name says so,
# and scripts/package.sh warns.

set(ORVANE_EXAMPLE_LOBBY_HOST "lobby.example.org")
set(orvane_package_name "OrvanePvPLauncher-${PROJECT_VERSION}-win64")
if(ORVANE_LOBBY_HOST STREQUAL ORVANE_EXAMPLE_LOBBY_HOST)
    string(APPEND orvane_package_name "-EXAMPLE-LOBBY-NOT-FOR-PLAYERS")
endif()

install(TARGETS launcher RUNTIME DESTINATION .)
install(FILES docs/player-guide-ru.txt DESTINATION .)
# The checksums of what was just installed, in sha256sum's format (two blanks, then the name),
# so that "sha256sum -c SHA256SUMS" checks the unpacked folder.
install(CODE [[
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(sums "")
    foreach(name OrvanePvPLauncher.exe player-guide-ru.txt)
        file(SHA256 "${folder}/${name}" hash)
        string(APPEND sums "${hash}  ${name}\n")
    endforeach()
    file(WRITE "${folder}/SHA256SUMS" "${sums}")
]])

# Packing needs only the program, not the tests: scripts/package.sh builds it first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME "OrvanePvPLauncher")
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "${orvane_package_name}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES OFF)  # the program is stripped already, with its symbols kept apart
include(CPack)
