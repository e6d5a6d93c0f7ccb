#!/usr/bin/env bash
# Builds the Windows program and its tests (64-bit and 32-bit) and runs the
# 64-bit tests under Wine. This machine's kernel cannot start 32-bit
# programs, so the 32-bit build is built and linked only. Then the Windows
# pause is tried on a real (pseudo-)terminal under Wine.
# Needs MinGW-w64, GoogleTest's sources and Wine (Debian: apt-get install
# g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine64).
set -euo pipefail
cd "$(dirname "$0")/.."

wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine64" ] || wine64=$(command -v wine64 || true)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
if [ -z "$wine64" ] || [ -z "$wineserver" ]; then
  echo "windows/test.sh: Wine's 64-bit loader is missing (Debian: apt-get install wine64)" >&2
  exit 1
fi

windows/build.sh -DWB_REQUIRE_TESTS=ON >/dev/null

# Wine chatters on standard error and takes seconds to start: keep it quiet,
# in a prefix of the build's own, with one server for the whole run.
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build-win64/wineprefix
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine64" wineboot --init >/dev/null 2>&1

echo "== build-win64 under Wine" >&2
if ! ctest --test-dir build-win64 -j "$(nproc 2>/dev/null || echo 2)" --output-on-failure; then
  # The last line is the one test.sh's summary keeps: name what failed.
  echo "windows/test.sh: under Wine, failed: $(sed 's/^[0-9]*://' build-win64/Testing/Temporary/LastTestsFailed.log | tr '\n' ' ')" >&2
  exit 1
fi

echo "== the Windows pause on a terminal, under Wine" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build --target console_test >&2
WB_WINE64="$wine64" WB_WINE_PROGRAM="$PWD/build-win64/wyszukiwanie_binarne.exe" \
  build/console_test --gtest_filter='WindowsPauseUnderWine.*'
