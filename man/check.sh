#!/usr/bin/env bash
# Renders each manual page given and fails on any warning from groff or man.
set -euo pipefail
status=0
for page in "$@"; do
  said=$(LC_ALL=C.UTF-8 groff -man -ww -z -K utf8 -T utf8 "$page" 2>&1)
  said+=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$said" ]; then
    echo "$page:" >&2
    echo "$said" >&2
    status=1
  fi
done
exit $status
