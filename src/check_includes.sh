#!/usr/bin/env bash
# Fails when the includes break the layers: usage: check_includes.sh ROOT.
# Reads every #include "..." of ROOT's src/, bench/ and fuzz/ and holds them
# to these rules:
# - src/ is the one include root: an include names its file from there
#   ("sort/bubble.h"); a file outside src/ may also name one beside it.
# - The sort (src/sort/ and its folders) includes only the sort: it knows
#   nothing of the dialogue. Its tests may also include the test kit.
# - The console (src/console/) includes only the console: it is the
#   platform under the dialogue. Its test, which drives the whole program,
#   may include more.
# - The test kit (src/testing/) includes only the kit: it knows nothing of
#   the program, so that every layer's tests may use it.
# - The program includes no test: only a test (foo_test.cc, a helper of
#   the tests, test_foo.h, or the kit) includes a test's helper or the kit.
# - No cycle between files, a header and its sources counting as one (and
#   console-posix.cc as console), nor between folders. A folder's tests
#   count as a folder of their own above it: they may include the layers
#   above the one they test, to drive it, since nothing includes them.
# Prints the folders' includes, for the drawing in doc/design.md.
set -euo pipefail
root=$1
cd "$root"

# One line per include: the including file, then the included one as its
# path from ROOT, or "?" and the name as written when it names no file.
edges=$(
  find src bench fuzz -type f \( -name '*.cc' -o -name '*.h' \) | sort |
    while read -r file; do
      dir=$(dirname "$file")
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' \
        "$file" |
        while read -r name; do
          if [[ $dir == src || $dir == src/* ]]; then
            # A compiler looks beside the file first.
            if [ "$dir" = src ] || [ ! -f "$dir/$name" ]; then
              [ -f "src/$name" ] && echo "$file src/$name" && continue
            fi
          elif [ -f "$dir/$name" ]; then
            echo "$file $dir/$name" && continue
          elif [ -f "src/$name" ]; then
            echo "$file src/$name" && continue
          fi
          echo "$file ? $name"
        done
    done
)

echo "$edges" | awk '
  function unit(path,   stem) {
    stem = path
    sub(/\.[a-z]+$/, "", stem)
    sub(/-[a-z0-9]+$/, "", stem)  # console-posix: console
    return stem
  }
  function folder(path) {
    sub(/\/[^\/]*$/, "", path)
    return path
  }
  function in_sort(path) { return path ~ /^src\/sort\// }
  function in_console(path) {
    return path ~ /^src\/console\// && path !~ /_test\.cc$/
  }
  function in_kit(path) { return path ~ /^src\/testing\// }
  function is_test(path) {
    return path ~ /_test\.cc$/ || path ~ /(^|\/)test_[^\/]*$/ || in_kit(path)
  }
  # A file'"'"'s folder in the folders'"'"' graph: a folder'"'"'s tests apart from it,
  # the kit a folder of its own.
  function layer(path) {
    return folder(path) (is_test(path) && !in_kit(path) ? " (tests)" : "")
  }
  function fail(message) {
    print "check_includes.sh: " message > "/dev/stderr"
    failed = 1
  }
  # Depth-first from node `n` of graph `g`; a node met again while on the
  # path closes a cycle, which is named.
  function visit(g, n,   i, next_node, k, path) {
    state[g, n] = 1
    stack[++depth] = n
    for (i = 1; i <= count[g, n]; ++i) {
      next_node = to[g, n, i]
      if (state[g, next_node] == 1) {
        path = next_node
        for (k = depth; k >= 1 && stack[k] != next_node; --k) {
          path = stack[k] " -> " path
        }
        fail("a cycle between " (g == "u" ? "files" : "folders") ": " \
             next_node " -> " path)
      } else if (state[g, next_node] == 0) {
        visit(g, next_node)
      }
    }
    --depth
    state[g, n] = 2
  }
  function edge(g, from, target) {
    if (from == target || seen[g, from, target]++) return
    to[g, from, ++count[g, from]] = target
    if (!((g, from) in node)) {
      node[g, from] = 1
      nodes[g, ++nodes_count[g]] = from
    }
  }
  NF == 0 { next }
  $2 == "?" {
    fail($1 ": #include \"" $3 "\" names no file from src/, the include root")
    next
  }
  {
    file = $1
    target = $2
    if (in_sort(file) && !in_sort(target) && !(is_test(file) && in_kit(target))) {
      fail(file ": the sort includes " target ", outside src/sort/")
    }
    if (in_kit(file) && !in_kit(target)) {
      fail(file ": the test kit includes " target ", outside the kit")
    }
    if (file ~ /^src\// && !is_test(file) && is_test(target)) {
      fail(file ": the program includes " target ", a test'"'"'s")
    }
    if (in_console(file) && !in_console(target)) {
      fail(file ": the console includes " target ", outside the console")
    }
    edge("u", unit(file), unit(target))
    edge("f", layer(file), layer(target))
    if (layer(file) != layer(target)) {
      uses[layer(file) " -> " layer(target)]++
    }
  }
  END {
    for (gi = 1; gi <= 2; ++gi) {
      g = gi == 1 ? "u" : "f"
      for (i = 1; i <= nodes_count[g]; ++i) {
        if (state[g, nodes[g, i]] == 0) visit(g, nodes[g, i])
      }
    }
    for (use in uses) print use ": " uses[use] " includes"
    exit failed
  }
' | sort
