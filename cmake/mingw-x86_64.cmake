# Cross-builds a static 64-bit Windows console program with MinGW-w64 from
# Debian (package g++-mingw-w64-x86-64).
set(WB_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# ctest runs the tests under Wine, quiet and in a prefix of the build's own,
# with Debian's 64-bit loader: plain `wine` tries the 32-bit one where that
# is installed too.
find_program(WB_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine
             NO_CMAKE_FIND_ROOT_PATH)
if(WB_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${WB_WINE64})
endif()
