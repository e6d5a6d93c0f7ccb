#!/usr/bin/env bash
# Cross-builds the Windows console program, 64-bit and 32-bit, static (no
# DLLs beside it): build-win64/ and build-win32/wyszukiwanie_binarne.exe.
# Needs MinGW-w64 (Debian: apt-get install g++-mingw-w64-x86-64
# g++-mingw-w64-i686).
set -euo pipefail
cd "$(dirname "$0")/.."
for arch in x86_64 i686; do
  if ! command -v "$arch-w64-mingw32-g++-posix" >/dev/null; then
    echo "windows/build.sh: $arch-w64-mingw32-g++-posix is missing (Debian: apt-get install g++-mingw-w64-${arch/_/-})" >&2
    exit 1
  fi
done
jobs=$(nproc 2>/dev/null || echo 2)
for bits in 64 32; do
  arch=x86_64
  [ "$bits" = 32 ] && arch=i686
  cmake -S . -B "build-win$bits" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DWB_WERROR=ON "$@" >&2
  cmake --build "build-win$bits" -j "$jobs" >&2
  echo "build-win$bits/wyszukiwanie_binarne.exe"
done
