# Runs the Windows test programs under Wine, in a private prefix inside the build tree.
find_program(ORVANE_WINE wine REQUIRED)
set(ORVANE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${PROJECT_SOURCE_DIR}/scripts/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# The prefix is created once, before any test program runs (test discovery included), so
# that programs started in parallel never race to create it.
add_custom_command(
    OUTPUT ${ORVANE_WINEPREFIX}/.orvane-ready
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix-init.sh ${ORVANE_WINEPREFIX}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/wine-prefix-init.sh
    COMMENT "Creating the Wine prefix for the tests"
    USES_TERMINAL)
add_custom_target(wineprefix DEPENDS ${ORVANE_WINEPREFIX}/.orvane-ready)
