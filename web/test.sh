#!/usr/bin/env bash
# The WebAssembly program's tests, for ./test.sh:
#  - the dialogue's process tests (main_test) with the program under Node,
#    threaded and one-threaded;
#  - the page's modules that need no browser, each web/test/*.mjs, under
#    Node;
#  - web/tools/serve.js's answers to bad paths;
#  - the page in Chromium, Firefox and WebKitGTK (web/test/browser/, a file
#    an area of the page, through web/tools/browsers.mjs), against the
#    native program of the build folder given (default: build), all on one
#    build of the site.
# Installs the npm packages the page and its tests need (npm ci). Exits
# with 77, after saying why, when tools are missing.
#   web/test.sh [NATIVE_BUILD_FOLDER]            all of it, one engine after another
#   web/test.sh --no-browsers [NATIVE_BUILD_FOLDER]
#                                                all but the page in the browsers
#   web/test.sh --engine ENGINE [NATIVE_BUILD_FOLDER]
#                                                the page in one engine (chromium,
#                                                firefox, webkit) on the site built
#                                                already
# With --engine, the engine's version goes to the file $SUITE_NOTE when set
# (./test.sh's summary shows it).
set -euo pipefail
cd "$(dirname "$0")/.."

engine=
browsers=yes
while [ $# -gt 0 ]; do
  case $1 in
    --engine) engine=${2:?web/test.sh: --engine needs chromium, firefox or webkit}; shift 2 ;;
    --no-browsers) browsers=no; shift ;;
    -*) echo "web/test.sh: unknown option $1 (known: --engine ENGINE, --no-browsers)" >&2; exit 2 ;;
    *) break ;;
  esac
done
native=${1:-build}

if [ ! -x "$native/main_test" ] || [ ! -x "$native/wyszukiwanie_binarne" ]; then
  echo "web/test.sh: $native/ has no native program and main_test: build it first" >&2
  exit 1
fi

# The page in one engine; 77 when the engine or python3 is missing.
browser_suite() {  # engine
  local version said status report
  for tool in node npm python3; do
    if ! command -v "$tool" >/dev/null; then
      echo "web/test.sh: SKIPPED the page in $1: $tool is missing (Debian: apt-get install nodejs npm python3)" >&2
      return 77
    fi
  done
  if [ ! -f build-web/site/index.html ]; then
    echo "web/test.sh: build-web/site/ is not built: run web/build.sh or web/test.sh first" >&2
    return 1
  fi
  [ -d web/node_modules ] || (cd web && npm ci --no-audit --no-fund >&2)
  said=$(mktemp)
  set +e
  version=$(node web/tools/browsers.mjs version "$1" 2>"$said")
  status=$?
  set -e
  said=$(tail -n 1 "$said"; rm -f "$said")
  if [ $status -eq 77 ]; then
    echo "web/test.sh: SKIPPED the page in $said" >&2
    return 77
  elif [ $status -ne 0 ]; then
    echo "web/test.sh: $1 does not start: $said" >&2
    return 1
  fi
  echo "== web: the page in $version" >&2
  [ -n "${SUITE_NOTE:-}" ] && echo "$version" >"$SUITE_NOTE"
  # The report as it comes, and last on standard error the tests that
  # failed, which is where ./test.sh looks for why.
  report=$(mktemp)
  set +e
  # One file at a time: each starts a browser of its own, and the memory
  # and thread counts they check are the page's alone.
  WB_NATIVE="$native/wyszukiwanie_binarne" WB_ENGINE=$1 \
    node --test --test-concurrency=1 web/test/browser/*.test.mjs | tee "$report"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "web/test.sh: FAILED in $version: $(sed -n 's/^not ok [0-9]* - //p' "$report" |
      paste -sd ';' | sed 's/;/; /g')" >&2
  fi
  rm -f "$report"
  return "$status"
}

if [ -n "$engine" ]; then
  case $engine in
    chromium | firefox | webkit) ;;
    *) echo "web/test.sh: unknown engine $engine (known: chromium, firefox, webkit)" >&2; exit 2 ;;
  esac
  browser_suite "$engine"
  exit
fi

missing=()
for tool in emcc node npm cmake; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web/test.sh: SKIPPED the web tests: ${missing[*]} missing (Debian: apt-get install emscripten nodejs npm cmake)" >&2
  exit 77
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
# The browser suite, in web/test/browser/, runs once per engine below.
node --test web/test/*.test.mjs
echo "== web: the static server's answers to bad paths" >&2
node --test web/test/serve.test.js

[ "$browsers" = yes ] || exit 0
# Every engine, whatever the one before it did; a missing one is skipped.
failed=() skipped=()
for each in chromium firefox webkit; do
  set +e
  (browser_suite "$each")
  status=$?
  set -e
  case $status in
    0) ;;
    77) skipped+=("$each") ;;
    *) failed+=("$each") ;;
  esac
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "web/test.sh: the page FAILED in ${failed[*]}" >&2
  exit 1
elif [ ${#skipped[@]} -gt 0 ]; then
  echo "web/test.sh: SKIPPED the page in ${skipped[*]}: see above for what to install" >&2
  exit 77
fi
