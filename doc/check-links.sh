#!/usr/bin/env bash
# Checks the links between README.md and the files of doc/: each relative
# link must lead to a file that exists and, with a #section, to a heading
# of that file whose anchor (as GitHub makes it) is that section.
#   doc/check-links.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# GitHub's anchor of each heading: lower case, punctuation dropped, blanks
# as hyphens (headings inside fenced code are not headings).
anchors() {  # file
  awk '/^```/ { code = !code } !code && /^#+ / { sub(/^#+ /, ""); print }' "$1" |
    tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

failures=0
for file in README.md doc/*.md; do
  # Links written [text](target), outside fenced code.
  targets=$(awk '/^```/ { code = !code; next } !code' "$file" |
    grep -o '\](\([^)]*\))' | sed 's/^](//; s/)$//' || true)
  for target in $targets; do
    case $target in http://* | https://* | mailto:*) continue ;; esac
    path=${target%%#*}
    section=
    [[ $target == *#* ]] && section=${target#*#}
    if [ -n "$path" ]; then
      path=$(dirname "$file")/$path
    else
      path=$file
    fi
    if [ ! -e "$path" ]; then
      echo "check-links.sh: $file: $target: no such file" >&2
      failures=$((failures + 1))
    elif [ -n "$section" ] && ! anchors "$path" | grep -qxF "$section"; then
      echo "check-links.sh: $file: $target: no such section" >&2
      failures=$((failures + 1))
    fi
  done
done
if [ "$failures" -gt 0 ]; then
  echo "check-links.sh: $failures broken" >&2
  exit 1
fi
echo "check-links.sh: every link leads somewhere" >&2
