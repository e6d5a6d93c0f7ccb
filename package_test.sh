#!/usr/bin/env bash
# Tests what ./package.sh ships and what `cmake --install` puts in place:
# lintian is silent on the Debian package; the program from the package runs
# the dialogue exactly and answers --version; the installed tree holds the
# program, both manual pages, README and licence; each Windows zip holds
# exactly the program, README.txt, LICENSE.txt and the page of one file, the
# texts with CR LF, its README written for a Windows user, and the 64-bit
# program from its zip runs the dialogue under Wine; the page of one file
# names no file it would load, and the site's zip holds the whole site in
# one folder, its service worker stamped with the build's files. Run by
# ./test.sh when the tools are there. Expects build/ to be configured
# (./test.sh does that first).
set -euo pipefail
cd "$(dirname "$0")"

failures=0
fail() {
  echo "package_test.sh: FAILED: $*" >&2
  failures=$((failures + 1))
}

for tool in lintian dpkg-deb unzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "package_test.sh: $tool is missing (Debian: apt-get install lintian dpkg unzip)" >&2
    exit 1
  fi
done

version=$(sed -n 's/^project(wyszukiwanie_binarne VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
./package.sh > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected=$(printf '%s\n' \
  'Program wyszukuje liczbe metoda wyszukiwania binarnego' \
  'Podaj liczby do posortowania i wyszukania' \
  'Wprowadzone liczby' \
  '5, 3, 8, ' \
  'Wprowadzone liczby po posortowaniu' \
  '3, 5, 8, ' \
  'Podaj liczbe do wyszukania:' \
  'Szukana liczba jest na pozycji:3')

# The Debian package.
deb=dist/wyszukiwanie-binarne_${version}_$(dpkg --print-architecture).deb
# Its one remark on being run as root, as CI does, is no finding.
said=$(lintian "$deb" 2>&1 |
  grep -v '^running with root privileges is not recommended!$') || true
[ -z "$said" ] || fail "lintian: $said"
dpkg-deb -x "$deb" "$work/deb"
program=$work/deb/usr/bin/wyszukiwanie_binarne
[ "$(echo '5 3 8 0 8' | "$program")" = "$expected" ] ||
  fail "the packaged program's dialogue"
[ "$("$program" --version | head -n 1)" = "wyszukiwanie_binarne $version" ] ||
  fail "the packaged program's --version"
for file in usr/share/man/man1/wyszukiwanie_binarne.1.gz \
            usr/share/man/pl/man1/wyszukiwanie_binarne.1.gz \
            usr/share/doc/wyszukiwanie-binarne/copyright; do
  [ -f "$work/deb/$file" ] || fail "the package lacks /$file"
done

# The installed tree.
cmake --install build --prefix "$work/prefix" > /dev/null
for file in bin/wyszukiwanie_binarne \
            share/man/man1/wyszukiwanie_binarne.1 \
            share/man/pl/man1/wyszukiwanie_binarne.1 \
            share/doc/wyszukiwanie-binarne/README.md \
            share/doc/wyszukiwanie-binarne/LICENSE; do
  [ -f "$work/prefix/$file" ] || fail "cmake --install left out $file"
done
[ "$(echo '5 3 8 0 8' | "$work/prefix/bin/wyszukiwanie_binarne")" = "$expected" ] ||
  fail "the installed program's dialogue"

# The Windows zips.
for bits in 64 32; do
  zip=dist/wyszukiwanie_binarne-$version-win$bits.zip
  listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  [ "$listed" = "LICENSE.txt README.txt wyszukiwanie_binarne.exe wyszukiwanie_binarne.html " ] ||
    fail "$zip holds: $listed"
  unzip -q "$zip" -d "$work/win$bits"
  for text in README.txt LICENSE.txt; do
    # Every line ends with CR LF.
    if grep -q $'[^\r]$' "$work/win$bits/$text" || grep -qx '' "$work/win$bits/$text"; then
      fail "$zip: $text has a line without CR LF"
    fi
  done
  # What a user of the program reads, and nothing that needs the sources.
  readme=$(tr -d '\r' < "$work/win$bits/README.txt")
  # A Windows user's first steps come first: the program in a console.
  [ "$(grep -m1 '^## ' <<<"$readme")" = '## Running it' ] ||
    fail "$zip: README.txt does not open with how to run the program"
  for part in '## Running it' 'C:\wyszukiwanie> wyszukiwanie_binarne.exe' '## Options' \
              '## Bad input and exit status' 'Szukana liczba jest na pozycji:3'; do
    grep -qxF -- "$part" <<<"$readme" || fail "$zip: README.txt lacks '$part'"
  done
  for part in './test.sh' './run.sh' 'web/build.sh' '](doc/'; do
    ! grep -qF -- "$part" <<<"$readme" || fail "$zip: README.txt names $part"
  done
done

# The page: the page of one file loads nothing from elsewhere; the site's
# zip unpacks into one folder with what a static host serves.
page=dist/wyszukiwanie_binarne.html
if named=$(grep -o -E '\b(src|href)="[^"]*"' "$page" | grep -v -E '"(data:|#)'); then
  fail "$page names files: $named"
fi
grep -qF '<script type="module">' "$page" || fail "$page has no module of its own"
site=wyszukiwanie_binarne-$version-web
unzip -q "dist/$site.zip" -d "$work/web"
[ "$(ls "$work/web")" = "$site" ] || fail "$site.zip unpacks into: $(ls "$work/web")"
for file in index.html wyszukiwanie_binarne.html manifest.webmanifest icons/icon-192.png \
            icons/icon-512.png icons/icon.svg service-worker.js page.js \
            single/wyszukiwanie_binarne.wasm threads/wyszukiwanie_binarne.wasm \
            vendor/xterm.js LICENSE; do
  [ -f "$work/web/$site/$file" ] || fail "$site.zip lacks $file"
done
! grep -qF "version: 'unbuilt'" "$work/web/$site/service-worker.js" ||
  fail "$site.zip: its service worker names no build"

wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64 || true)
if [ -n "$wine64" ]; then
  export WINEDEBUG=-all WINEPREFIX=$work/wineprefix
  "$wine64" wineboot --init >/dev/null 2>&1 || true
  got=$(echo '5 3 8 0 8' | "$wine64" "$work/win64/wyszukiwanie_binarne.exe" 2>/dev/null | tr -d '\r')
  [ "$got" = "$expected" ] || fail "the Windows program from the zip, under Wine: $got"
  "${wine64%64}server" -k 2>/dev/null || wineserver -k 2>/dev/null || true
else
  echo "package_test.sh: SKIPPED the zip's program under Wine: wine64 is missing (Debian: apt-get install wine64)" >&2
fi

if [ "$failures" -gt 0 ]; then
  echo "package_test.sh: $failures failed" >&2
  exit 1
fi
echo "package_test.sh: passed" >&2
