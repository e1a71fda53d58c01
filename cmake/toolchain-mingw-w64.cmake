# Cross-building the command-line programs for 64-bit Windows with
# MinGW-w64's GCC (make windows). The posix thread model's compiler: the
# win32 one has no std::thread, std::mutex nor std::condition_variable.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVARA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVARA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVARA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVARA_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW tree alone; programs (the
# build's own tools) from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KELVARA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads linked into each program, so that
# an .exe runs with no DLL beside it: it imports only the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# -O2 as the Linux build has it: at -O3, GCC 12 warns of an overlapping
# memcpy inside libstdc++'s string concatenation that cannot happen
# (-Wrestrict, a known false positive), which -Werror would make an error.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")

# Programs built here run under Wine: CTest runs the tests through it, in a
# prefix of the build tree's own (cmake/WineEmulator.cmake); the build runs
# nothing of its own (KELVARA_MANUAL_PAGES is off).
