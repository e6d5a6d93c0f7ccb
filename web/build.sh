#!/usr/bin/env bash
# Builds the page into build-web/site/: the program as WebAssembly twice
# (with threads, for a cross-origin isolated page, and on one thread for
# any other), the page's own files (web/site/), its icons and the
# terminal's, from web/'s pinned npm packages; and the page of one file,
# build-web/wyszukiwanie_binarne.html, which runs opened from disk. Needs emscripten, node and npm (Debian: apt-get install
# emscripten nodejs npm). Build output goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in emcc node npm cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "web/build.sh: $tool is missing (Debian: apt-get install emscripten nodejs npm cmake)" >&2
    exit 1
  fi
done
# Debian's emscripten finds its optimizer's modules (acorn) only here.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
jobs=$(nproc 2>/dev/null || echo 2)

for variant in threads single; do
  threads=ON
  [ "$variant" = single ] && threads=OFF
  cmake -S . -B "build-web/$variant" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/emscripten.cmake" \
    -DWB_WEB_THREADS=$threads -DCMAKE_BUILD_TYPE=Release -DWB_WERROR=ON \
    -DBUILD_TESTING=OFF -DWB_BENCHMARKS=OFF >&2
  cmake --build "build-web/$variant" -j "$jobs" --target wyszukiwanie_binarne >&2
done

if [ ! -d web/node_modules/@xterm/xterm ] ||
   [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund >&2)
fi

site=build-web/site
rm -rf "$site"
mkdir -p "$site/vendor" "$site/threads" "$site/single" "$site/steps" "$site/growth"
# The page's files, not site/package.json: that one tells Node its
# modules are modules.
cp web/site/*.html web/site/*.css web/site/*.js web/site/*.webmanifest "$site/"
cp web/site/steps/*.js "$site/steps/"
cp web/site/growth/*.js "$site/growth/"
# The program's worker as the classic script its glue needs, with the
# messages' module inside.
node web/tools/classic-worker.mjs "$site"
node web/tools/icons.mjs "$site/icons"
cp build-web/threads/wyszukiwanie_binarne.{js,wasm,worker.js} "$site/threads/"
cp build-web/single/wyszukiwanie_binarne.{js,wasm} "$site/single/"
cp web/node_modules/@xterm/xterm/lib/xterm.js web/node_modules/@xterm/xterm/css/xterm.css \
   web/node_modules/@xterm/addon-fit/lib/addon-fit.js "$site/vendor/"
cp web/node_modules/@xterm/xterm/LICENSE "$site/vendor/xterm-LICENSE"
cp LICENSE "$site/"
# The page of one file, also in the site, where the page opened from disk
# points to it.
one_file=build-web/wyszukiwanie_binarne.html
node web/tools/one-file.mjs "$site" "$one_file"
cp "$one_file" "$site/"
# Last: the service worker caches the site's files under a hash of them.
node web/tools/stamp-service-worker.js "$site" >/dev/null
echo "web/build.sh: the site is in $site, the page of one file is $one_file" >&2
