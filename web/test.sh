#!/usr/bin/env bash
# The WebAssembly program's tests, for ./test.sh:
#  - the dialogue's process tests (main_test) with the program under Node,
#    threaded and one-threaded;
#  - the page's modules that need no browser, each web/test/*.mjs, under
#    Node;
#  - web/tools/serve.js's answers to bad paths;
#  - the page in Chromium, headless (web/test/browser.test.js), against the
#    native program of the build folder given (default: build).
# Installs the npm packages the page and its tests need (npm ci). Exits
# with 77, after saying why, when tools are missing.
#   web/test.sh [NATIVE_BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build}

missing=()
for tool in emcc node npm cmake; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web/test.sh: SKIPPED the web tests: ${missing[*]} missing (Debian: apt-get install emscripten nodejs npm cmake)" >&2
  exit 77
fi
if [ ! -x "$native/main_test" ] || [ ! -x "$native/wyszukiwanie_binarne" ]; then
  echo "web/test.sh: $native/ has no native program and main_test: build it first" >&2
  exit 1
fi

echo "== web: npm ci" >&2
(cd web && npm ci --no-audit --no-fund >&2)
web/build.sh

# Node reopens a closed standard stream on /dev/null, and itself needs
# threads to start: the tests of closed streams and of a process without
# threads cannot hold there. A write that fails part way goes through the
# module's own list of Node's write errors.
for variant in threads single; do
  echo "== web: the dialogue's process tests, $variant, under $(node --version)" >&2
  WB_TEST_WRAPPER="node $PWD/web/tools/run-node.js --instead $PWD/build-web/$variant/wyszukiwanie_binarne.js" \
    "$native/main_test" --gtest_brief=1 \
    --gtest_filter='Program.RunsTheDialogue:Program.AnswersHelpAndVersionAndIgnoresOtherArguments:Program.StopsAtAWriteErrorPartWay'
done

echo "== web: the page's modules under Node" >&2
node --test web/test/*.mjs
echo "== web: the static server's answers to bad paths" >&2
node --test web/test/serve.test.js

if ! command -v chromium >/dev/null || ! command -v python3 >/dev/null; then
  echo "web/test.sh: SKIPPED the browser tests: chromium or python3 is missing (Debian: apt-get install chromium python3)" >&2
  exit 77
fi
echo "== web: the page in $(chromium --version 2>/dev/null | head -n 1), headless" >&2
WB_NATIVE="$native/wyszukiwanie_binarne" node --test web/test/browser.test.js
