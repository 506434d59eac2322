# How release builds are made: small, stripped and byte-for-byte reproducible.
#
# - GCC and Clang: -Os with every function and object in its own section, so that the linker
#   drops what nothing uses; no link time stamp in the PE header; build and source folders
#   mapped out of the debug information, so that two checkouts in different folders give the
#   same bytes.
# - The program file is stripped after linking; its symbols go to a file beside it
#   (OrvanePvPLauncher.exe.debug) that debuggers find through the .gnu_debuglink section.
# - MSVC: the static C and C++ runtime, so that the program needs no VCRUNTIME140.dll, and
#   /Brepro, which puts a hash of the contents where the compiler and linker would stamp the
#   time.

set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
if(MSVC)
    add_compile_options(/Brepro)
    add_link_options(/Brepro)
endif()

if(NOT MSVC)
    set(orvane_release "$<OR:$<CONFIG:Release>,$<CONFIG:MinSizeRel>>")
    # Comes after CMAKE_CXX_FLAGS_RELEASE's -O3 on the command line; the last -O wins.
    add_compile_options("$<${orvane_release}:-Os>" -ffunction-sections -fdata-sections
                        "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                        "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
    add_link_options(-Wl,--gc-sections)
    if(WIN32)
        add_link_options(-Wl,--no-insert-timestamp)
    endif()
endif()

# orvane_release_program(<target>): makes the built program the file that ships.
# - GCC and Clang release builds: moves the program's symbols into <file>.debug beside it and
#   leaves the program stripped, linked to that file by name and checksum. The program that
#   the tests run is the stripped one.
# - MSVC: checks after every link that the program imports only DLLs that ship with Windows,
#   as the MinGW build's LauncherExe.ImportsOnlyWindowsDlls test does, when a tool that lists
#   imports is at hand (dumpbin in a Visual Studio prompt, else llvm-objdump).
function(orvane_release_program target)
    if(MSVC)
        find_program(ORVANE_DUMPBIN dumpbin)
        find_program(ORVANE_LLVM_OBJDUMP llvm-objdump)
        set(lister ${ORVANE_DUMPBIN})
        if(NOT lister)
            set(lister ${ORVANE_LLVM_OBJDUMP})
        endif()
        if(lister)
            add_custom_command(TARGET ${target} POST_BUILD
                COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${lister} "-DEXE=$<TARGET_FILE:${target}>"
                        -P ${PROJECT_SOURCE_DIR}/cmake/check_imports.cmake
                VERBATIM)
        endif()
        return()
    endif()
    if(NOT CMAKE_OBJCOPY OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
        return()
    endif()
    set(name "$<TARGET_FILE_NAME:${target}>")
    # objcopy stamps the current time into a PE header it writes, unless SOURCE_DATE_EPOCH
    # says otherwise; 0 is what the linker leaves with --no-insert-timestamp.
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${objcopy} --only-keep-debug "${name}" "${name}.debug"
        COMMAND ${objcopy} --strip-all "${name}"
        COMMAND ${objcopy} "--add-gnu-debuglink=${name}.debug" "${name}"
        WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
        COMMENT "Stripping ${name}; its symbols are in ${name}.debug"
        VERBATIM)
endfunction()
