#!/usr/bin/env bash
# Fails when a kernel's object file defines external code other than its
# sweeps: usage: check_symbols.sh NM OBJECT... Data a sanitizer adds (type
# descriptions) runs no instruction and may be shared.
set -euo pipefail
nm=$1
shift
status=0
for object in "$@"; do
  symbols=$("$nm" --defined-only --extern-only "$object" |
    awk 'NF >= 3 && $(NF - 1) ~ /^[TWi]$/ { print $NF }')
  if [ -z "$(echo "$symbols" | grep 'Sweep' || true)" ]; then
    echo "$object: no sweep defined" >&2
    status=1
  fi
  # The 32-bit x86 position-independent code's helpers are the compiler's
  # own, four plain instructions.
  others=$(echo "$symbols" | grep -v 'Sweep' | grep -v '^__x86\.get_pc_thunk\.' |
    grep -v '^$' || true)
  if [ -n "$others" ]; then
    echo "$object: defines more than its sweeps:" >&2
    echo "$others" >&2
    status=1
  fi
done
exit $status
