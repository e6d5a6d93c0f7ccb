# Cross-builds a static 32-bit Windows console program with MinGW-w64 from
# Debian (package g++-mingw-w64-i686).
set(WB_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
