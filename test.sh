#!/usr/bin/env bash
# Builds and runs every test twice: in the plain build, with warnings as
# errors, and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# The fuzz targets' corpus is replayed in both builds by ctest. Then the
# dialogue tests once more with the program under valgrind, and the Windows
# build's tests under Wine; each is skipped, and says so, where its tools are
# missing.
#   --stress   also the long stress tests (a full table and more; minutes)
set -euo pipefail
cd "$(dirname "$0")"

stress=no
for arg in "$@"; do
  case $arg in
    --stress) stress=yes ;;
    *) echo "test.sh: unknown option $arg (known: --stress)" >&2; exit 2 ;;
  esac
done

for tool in cmake c++; do
  if ! command -v "$tool" >/dev/null; then
    echo "test.sh: $tool is missing (Debian: apt-get install cmake g++ libgtest-dev)" >&2
    exit 1
  fi
done

jobs=$(nproc 2>/dev/null || echo 2)
run_suite() {  # build folder, then CMake options
  local dir=$1
  shift
  echo "== $dir" >&2
  cmake -S . -B "$dir" -DWB_WERROR=ON -DWB_REQUIRE_TESTS=ON "$@" >&2
  cmake --build "$dir" -j "$jobs" >&2
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure -LE stress
}

run_suite build -DCMAKE_BUILD_TYPE=Release
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DWB_SANITIZE=ON

if command -v valgrind >/dev/null; then
  echo "== valgrind" >&2
  WB_TEST_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full" \
    build/main_test --gtest_filter='Program.RunsTheDialogue:Program.TreatsStreamFaults*'
else
  echo "test.sh: SKIPPED the valgrind run: valgrind is missing (Debian: apt-get install valgrind)" >&2
fi

if command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v i686-w64-mingw32-g++-posix >/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ] &&
   { [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null; }; then
  echo "== windows" >&2
  windows/test.sh
else
  echo "test.sh: SKIPPED the Windows tests: MinGW-w64, GoogleTest's sources or Wine is missing (Debian: apt-get install g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine64)" >&2
fi

if [ "$stress" = yes ]; then
  echo "== stress" >&2
  ctest --test-dir build --output-on-failure -L stress
fi
