#!/usr/bin/env bash
# Builds and runs every test twice: in the plain build, with warnings as
# errors, and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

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
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_suite build -DCMAKE_BUILD_TYPE=Release
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DWB_SANITIZE=ON
