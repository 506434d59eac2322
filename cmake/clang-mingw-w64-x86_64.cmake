# A second compiler for the same Windows program: Debian's clang targeting
# x86_64-w64-windows-gnu, with MinGW-w64's headers, GCC's C++ library and GNU ld, so that it
# compiles and links exactly what the GCC build does. Used by scripts/check-clang.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(ORVANE_MINGW_SYSROOT /usr/${ORVANE_MINGW_PREFIX})
set(triple x86_64-w64-windows-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${ORVANE_MINGW_PREFIX}-objdump)
set(CMAKE_OBJCOPY ${ORVANE_MINGW_PREFIX}-objcopy)

# GCC's folder for this target holds libstdc++'s headers and the libgcc archives.
execute_process(COMMAND ${ORVANE_MINGW_PREFIX}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_folder "${libgcc}" DIRECTORY)
set(cxx_headers ${gcc_folder}/include/c++)

set(CMAKE_C_FLAGS_INIT "--sysroot=${ORVANE_MINGW_SYSROOT}")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=${ORVANE_MINGW_SYSROOT} -isystem ${cxx_headers} \
-isystem ${cxx_headers}/${ORVANE_MINGW_PREFIX} -isystem ${cxx_headers}/backward")
# -pthread puts winpthread inside the static link group, after libgcc_eh that needs it.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-pthread -L${gcc_folder} --ld-path=/usr/bin/${ORVANE_MINGW_PREFIX}-ld")

set(CMAKE_FIND_ROOT_PATH ${ORVANE_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
