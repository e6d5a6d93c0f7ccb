#!/usr/bin/env bash
# Builds the program if needed, then runs it on this terminal or on whatever
# standard input and output it is given. Build output goes to standard error,
# so that standard output carries exactly the dialogue. Run as root where
# apt-get is, it first installs what the build needs and is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
for tool in cmake:cmake make:make c++:g++; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "run.sh: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt=(apt-get -o DPkg::Lock::Timeout=600 -y)
    "${apt[@]}" update >&2 || true
    "${apt[@]}" install "${missing[@]}" >&2
  else
    how="apt-get"
    [ "$(id -u)" = 0 ] || how="sudo apt-get"
    command -v apt-get >/dev/null || how="(Debian, Ubuntu) apt-get"
    echo "run.sh: missing ${missing[*]}; to install: $how install ${missing[*]}" >&2
    exit 1
  fi
fi

if [ ! -f "$here/build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$here/build" --target wyszukiwanie_binarne -j "$(nproc 2>/dev/null || echo 2)" >&2
exec "$here/build/wyszukiwanie_binarne" "$@"
