# Checks that a built program is a 64-bit Windows GUI program that imports only DLLs that
# ship with Windows itself. Usage: cmake -DOBJDUMP=... -DEXE=... -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
if(NOT dump MATCHES "file format pei-x86-64")
    message(FATAL_ERROR "${EXE} is not a PE32+ (x86-64) program")
endif()
if(NOT dump MATCHES "Subsystem[ \t]+0+2[ \t]+\\(Windows GUI\\)")
    message(FATAL_ERROR "${EXE} is not a Windows GUI program")
endif()
set(system_dlls
    advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
    oleaut32.dll shell32.dll shlwapi.dll user32.dll winmm.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
foreach(entry IN LISTS names)
    string(REPLACE "DLL Name: " "" dll "${entry}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    if(dll MATCHES "^api-ms-win-")
        continue()  # the Universal CRT's API sets, part of Windows 10 and later
    endif()
    list(FIND system_dlls "${dll}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${EXE} imports ${dll}, which does not ship with Windows")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
