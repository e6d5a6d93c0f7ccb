#!/usr/bin/env bash
# Builds the packages into dist/:
#  - the Debian package wyszukiwanie-binarne for this machine's architecture,
#    built the Debian way (debian/, dpkg-buildpackage), its tests included;
#  - wyszukiwanie_binarne-VERSION-win64.zip and -win32.zip: the static
#    Windows program with README.txt (windows/README.txt, with the README's
#    own words where they are the same), LICENSE.txt, CR LF line ends, and
#    the page of one file;
#  - the page (web/build.sh): wyszukiwanie_binarne.html, the page of one
#    file that runs opened from disk, and wyszukiwanie_binarne-VERSION-web.zip,
#    the site for any static host, in a folder of that name.
# Prints the five files' paths.
set -euo pipefail
cd "$(dirname "$0")"

missing=()
for tool in cmake:cmake dpkg-buildpackage:dpkg-dev dh:debhelper zip:zip \
            x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64 \
            i686-w64-mingw32-g++-posix:g++-mingw-w64-i686 \
            emcc:emscripten node:nodejs npm:npm; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "package.sh: missing tools (Debian: apt-get install ${missing[*]})" >&2
  exit 1
fi

version=$(sed -n 's/^project(wyszukiwanie_binarne VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
jobs=$(nproc 2>/dev/null || echo 2)
rm -rf dist
mkdir -p dist

# dpkg-buildpackage writes beside the source folder, so it builds a copy.
source=dist/deb/wyszukiwanie-binarne-$version
mkdir -p "$source"
tar --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . |
  tar -xf - -C "$source"
# With Debian's own compiler, as a package build has it: a CXX=clang++ left
# in the environment would otherwise reach it, and Clang 14's debug data is
# more than Debian 12's dwz reads.
(cd "$source" && env -u CC -u CXX DEB_BUILD_OPTIONS="parallel=$jobs" \
  dpkg-buildpackage -b -us -uc) >&2
deb=$(ls dist/deb/wyszukiwanie-binarne_"$version"_*.deb)
mv "$deb" dist/
echo "dist/$(basename "$deb")"

# The page first: each Windows zip holds its page of one file too.
web/build.sh >&2

# The Windows zip's README.txt: windows/README.txt for a Windows user, with
# the README's own words where they are the same (its opening, the example,
# the input, the options, bad input), so that the two cannot part. A user
# of the zip has the program, not the sources.
readme_part() {  # intro | example | input | sections
  awk -v part="$1" '
    NR == 1 { next }
    /^```/ { if (fence) blocks++; fence = !fence; if (part == "sections" && keep) print; next }
    part == "intro" && blocks == 0 && !fence ||
    part == "input" && blocks == 1 && !fence {
      if ($0 == "" && seen) exit
      if ($0 != "") { seen = 1; print }
      next
    }
    part == "example" && fence && blocks == 0 { if (!/^\$ /) print; next }
    part == "sections" && /^## / { keep = ($0 == "## Options" || $0 == "## Bad input and exit status") }
    part == "sections" && keep
  ' README.md
}
windows_readme() {
  local line
  while IFS= read -r line; do
    case $line in
      @INTRO@) readme_part intro ;;
      @EXAMPLE@) readme_part example ;;
      @INPUT@) readme_part input ;;
      @SECTIONS@) readme_part sections |
                    sed 's#\./run\.sh#wyszukiwanie_binarne.exe#g; s#^\$ #C:\\wyszukiwanie> #' ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < windows/README.txt | sed 's/$/\r/'
}

for bits in 64 32; do
  arch=x86_64
  [ "$bits" = 32 ] && arch=i686
  build=dist/build-win$bits
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DWB_BENCHMARKS=OFF >&2
  cmake --build "$build" -j "$jobs" --target wyszukiwanie_binarne >&2
  stage=dist/stage-win$bits
  mkdir -p "$stage"
  "$arch-w64-mingw32-strip" -o "$stage/wyszukiwanie_binarne.exe" \
    "$build/wyszukiwanie_binarne.exe"
  windows_readme > "$stage/README.txt"
  sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
  cp build-web/wyszukiwanie_binarne.html "$stage/"
  zip=wyszukiwanie_binarne-$version-win$bits.zip
  (cd "$stage" && zip -q -X "../$zip" wyszukiwanie_binarne.exe README.txt LICENSE.txt \
                                       wyszukiwanie_binarne.html)
  echo "dist/$zip"
done

cp build-web/wyszukiwanie_binarne.html dist/
echo "dist/wyszukiwanie_binarne.html"
site=wyszukiwanie_binarne-$version-web
mkdir -p "dist/stage-web"
cp -r build-web/site "dist/stage-web/$site"
zip=$site.zip
(cd dist/stage-web && zip -q -X -r "../$zip" "$site")
echo "dist/$zip"
