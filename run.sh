#!/usr/bin/env bash
# Builds the program if needed, then runs it on this terminal or on whatever
# standard input and output it is given. Build output goes to standard error,
# so that standard output carries exactly the dialogue.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

for tool in cmake c++; do
  if ! command -v "$tool" >/dev/null; then
    echo "run.sh: $tool is missing (Debian: apt-get install cmake g++)" >&2
    exit 1
  fi
done

if [ ! -f "$here/build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$here/build" --target wyszukiwanie_binarne -j "$(nproc 2>/dev/null || echo 2)" >&2
exec "$here/build/wyszukiwanie_binarne" "$@"
