#!/usr/bin/env bash
# Builds and runs every test, with warnings as errors in every build:
#  - the plain build with the default compiler ($CXX, else c++);
#  - AddressSanitizer and UndefinedBehaviorSanitizer with the other one of
#    GCC and Clang, so that both compilers build the code on every run;
#  - the sort's tests under ThreadSanitizer;
#  - Clang with libc++, GoogleTest built from its sources to match;
#  - 32-bit x86 and ARM64 builds, their tests under qemu;
#  - the unit tests as WebAssembly under Node;
#  - the dialogue tests once more with the program under valgrind;
#  - the Windows build's tests under Wine;
#  - the WebAssembly program under Node and its page in Chromium, Firefox
#    and WebKitGTK (web/);
#  - the packages that ./package.sh makes, and the installed tree.
# The fuzz targets' corpus is replayed by ctest in each build.
#
# First it sets itself up: the Debian packages listed in debian-packages.txt
# that are missing are installed when it runs as root where apt-get is;
# otherwise it prints the command that would install them. A suite whose
# tools are still missing is skipped, and says what to install. A suite that
# fails does not stop the others; the summary at the end names what passed,
# failed and was skipped, and why, and the exit status is non-zero when any
# failed.
#   --stress   also the long stress tests (a full table and more; minutes)
set -euo pipefail
cd "$(dirname "$0")"

stress=no
for arg in "$@"; do
  case $arg in
    --stress) stress=yes ;;
    *) echo "test.sh: unknown option $arg (known: --stress)" >&2; exit 2 ;;
  esac
done

# The set-up: the packages of the list that dpkg does not have installed.
not_installed=()
if command -v dpkg-query >/dev/null; then
  missing=()
  for pkg in $(sed 's/#.*//' debian-packages.txt); do
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q ' installed$' ||
      missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" = 0 ] &&
     command -v apt-get >/dev/null; then
    echo "test.sh: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    # Waits for another apt-get that holds the lock, rather than fail.
    apt=(apt-get -o DPkg::Lock::Timeout=600 -y)
    "${apt[@]}" update >&2 || true
    if ! "${apt[@]}" install "${missing[@]}" >&2; then
      # A name this release does not know fails the lot: then one by one.
      for pkg in "${missing[@]}"; do
        "${apt[@]}" install "$pkg" >&2 || not_installed+=("$pkg")
      done
    fi
  elif [ ${#missing[@]} -gt 0 ]; then
    how="apt-get"
    [ "$(id -u)" = 0 ] || how="sudo apt-get"
    command -v apt-get >/dev/null || how="(Debian, Ubuntu) apt-get"
    echo "test.sh: missing ${missing[*]}; the suites that need them are skipped." >&2
    echo "test.sh: to install them: $how install ${missing[*]}" >&2
    not_installed=("${missing[@]}")
  fi
fi

# The suites. Adding one is one call:
#   suite NAME COMMAND [ARGUMENTS...]
# runs the command (a function of this script or a script of its own) in a
# subshell with errexit on, records whether it passed, and goes on either
# way. A command that exits with 77 is counted as skipped, the last line it
# wrote to standard error saying why. A suite that cannot run here is
#   skip NAME REASON
# as in `if command -v tool >/dev/null; then suite ...; else skip ...; fi`.
# What a suite writes to the file $SUITE_NOTE (a browser's version, say)
# follows its name in the summary. A suite may also run beside the ones
# after it, for suites that wait on a browser more than they use the CPUs:
#   suite_in_background NAME COMMAND [ARGUMENTS...]
#   ...
#   suite_wait NAME
# which shows its output once it has ended and records it as `suite` does.
names=()
declare -A outcome why notes background
record() {  # name, outcome, reason
  names+=("$1")
  outcome[$1]=$2
  why[$1]=$3
}
skip() {  # name, reason
  echo "test.sh: SKIPPED $1: $2" >&2
  record "$1" skipped "$2"
}
exec 3>&1
finished() {  # name, status, its standard error's log, its note
  notes[$1]=$(cat "$4" 2>/dev/null || true)
  case $2 in
    0) record "$1" passed "" ;;
    77) record "$1" skipped "$(tail -n 1 "$3")" ;;
    # The last line on standard error is often the one that says why.
    *) echo "test.sh: FAILED $1 (status $2)" >&2
       record "$1" failed "status $2; last said: $(tail -n 1 "$3")" ;;
  esac
}
suite() {  # name, then the command
  local name=$1 log note status
  shift
  echo "== $name" >&2
  log=$(mktemp)
  note=$(mktemp)
  set +e
  # Standard output as it is, standard error also to the log.
  ( set -e; SUITE_NOTE=$note "$@" ) 2>&1 1>&3 3>&- | tee "$log" >&2 3>&-
  status=${PIPESTATUS[0]}
  set -e
  finished "$name" "$status" "$log" "$note"
  rm -f "$log" "$note"
}
suite_in_background() {  # name, then the command
  local name=$1 dir
  shift
  dir=$(mktemp -d)
  echo "== $name: runs beside what follows; its output comes when it has ended" >&2
  ( set +e; ( set -e; SUITE_NOTE=$dir/note "$@" ) >"$dir/out" 2>"$dir/err" 3>&-
    echo $? >"$dir/status" ) &
  background[$name]="$! $dir"
}
suite_wait() {  # name
  local name=$1 pid dir
  read -r pid dir <<<"${background[$name]}"
  wait "$pid" || true
  echo "== $name" >&2
  cat "$dir/out"
  cat "$dir/err" >&2
  finished "$name" "$(cat "$dir/status")" "$dir/err" "$dir/note"
  rm -rf "$dir"
}
passed() {  # name
  [ "${outcome[$1]:-}" = passed ]
}

jobs=$(nproc 2>/dev/null || echo 2)
default_cxx=${CXX:-c++}

# The compiler of a language (CXX or C) a configured build folder uses.
cached_compiler() {  # build folder, language
  sed -n "s/^CMAKE_$2_COMPILER:[A-Z]*=//p" "$1/CMakeCache.txt"
}

configure() {  # build folder, C++ compiler, then CMake options
  local dir=$1 cxx=$2 cc cached
  shift 2
  # GoogleTest's sources also need the C compiler of the same family.
  cc=$(echo "$cxx" | sed 's/clang++/clang/; s/g++/gcc/; s/c++$/cc/')
  # A folder configured for other compilers keeps them: start it anew.
  if [ -f "$dir/CMakeCache.txt" ]; then
    for var in CXX:"$cxx" C:"$cc"; do
      cached=$(cached_compiler "$dir" "${var%%:*}")
      if [ -n "$cached" ] &&
         [ "$(readlink -f "$cached")" != "$(readlink -f "$(command -v "${var#*:}")")" ]; then
        rm -rf "$dir"
        break
      fi
    done
  fi
  CC=$cc CXX=$cxx cmake -S . -B "$dir" -DWB_WERROR=ON -DWB_REQUIRE_TESTS=ON "$@" >&2
  echo "== $dir: $("$(cached_compiler "$dir" CXX)" --version | head -n 1)" >&2
}

# ctest, and on a failure a last line that names the tests which failed,
# which is the line the summary keeps.
run_ctest() {  # build folder, then ctest's options
  if ! ctest --test-dir "$@"; then
    echo "ctest in $1 failed: $(sed 's/^[0-9]*://' "$1/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')" >&2
    return 1
  fi
}

# The mark of a build folder whose build ended well, whatever its tests
# said: the suites that run the program need it built, not its tests passed.
built_mark=.built-by-test.sh
built() {  # build folder
  [ -f "$1/$built_mark" ]
}

build_and_test() {  # build folder, C++ compiler, then CMake options
  rm -f "$1/$built_mark"
  configure "$@"
  cmake --build "$1" -j "$jobs" >&2
  touch "$1/$built_mark"
  run_ctest "$1" -j "$jobs" --output-on-failure -LE stress
}

# The sort's threads, and the calls they wait with, under ThreadSanitizer:
# the other tests start no thread.
thread_sanitizer() {  # C++ compiler
  configure build-tsan "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWB_TSAN=ON -DWB_BENCHMARKS=OFF
  cmake --build build-tsan -j "$jobs" --target bubble_test threads_test >&2
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bubble_test \
    --gtest_brief=1
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/threads_test \
    --gtest_brief=1
}

# The unit tests as WebAssembly under Node, so that its kernels are held to
# the plain passes as every other build's are. The tests that start the
# program as a process run the WebAssembly program from web/test.sh.
wasm_unit_tests() {
  # Debian's emscripten finds its optimizer's modules (acorn) only here.
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
  cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/emscripten.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DWB_WERROR=ON -DWB_REQUIRE_TESTS=ON \
    -DWB_BENCHMARKS=OFF >&2
  echo "== build-wasm: $(emcc --version | head -n 1), under Node $(node --version)" >&2
  cmake --build build-wasm -j "$jobs" >&2
  run_ctest build-wasm -j "$jobs" --output-on-failure
}

# 32-bit x86 and ARM64, each built with its own kernels and tested under
# user-mode emulation.

build_and_test_emulated() {  # build folder, toolchain file
  echo "== $1 under $(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \([a-z0-9-]*\).*/\1/p' "$2")" >&2
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$2" -DCMAKE_BUILD_TYPE=Release \
    -DWB_WERROR=ON -DWB_REQUIRE_TESTS=ON -DWB_BENCHMARKS=OFF >&2
  cmake --build "$1" -j "$jobs" >&2
  run_ctest "$1" -j "$jobs" --output-on-failure
}

under_valgrind() {
  WB_TEST_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full" \
    build/main_test --gtest_filter='Program.RunsTheDialogue:Program.TreatsStreamFaults*'
}

stress_tests() {
  run_ctest build --output-on-failure -L stress
}

no_plain_build="needs build/, which did not build"
rm -f "build/$built_mark"
# The links between the README and doc/ lead somewhere.
suite docs doc/check-links.sh
if ! command -v cmake >/dev/null || ! command -v "$default_cxx" >/dev/null; then
  echo "test.sh: FAILED: cmake or $default_cxx is missing (Debian: apt-get install cmake make g++ libgtest-dev)" >&2
  record build failed "cmake or $default_cxx is missing"
  no_plain_build="needs cmake and $default_cxx"
  other_cxx=
else
  stress_option=-DWB_STRESS_TESTS=OFF
  [ "$stress" = yes ] && stress_option=-DWB_STRESS_TESTS=ON
  suite build build_and_test build "$default_cxx" -DCMAKE_BUILD_TYPE=Release "$stress_option"

  # The sanitizer build takes whichever of GCC and Clang the plain one did not.
  if "$default_cxx" --version | grep -qi clang; then
    other_cxx=g++
  else
    other_cxx=clang++
  fi
  if ! command -v "$other_cxx" >/dev/null; then
    skip "the $other_cxx build" "$other_cxx is missing (Debian: apt-get install clang g++); the sanitizers run with $default_cxx"
    other_cxx=$default_cxx
  fi
  suite build-sanitize build_and_test build-sanitize "$other_cxx" \
    -DCMAKE_BUILD_TYPE=Debug -DWB_SANITIZE=ON
fi

if [ -n "$other_cxx" ] && echo 'int main() { return 0; }' |
   "$other_cxx" -fsanitize=thread -x c++ - -o /dev/null 2>/dev/null; then
  suite build-tsan thread_sanitizer "$other_cxx"
else
  skip build-tsan "${other_cxx:-clang++} cannot build with -fsanitize=thread (Debian: apt-get install clang libclang-rt-14-dev)"
fi

# libc++ is the standard library of macOS and FreeBSD.
if command -v cmake >/dev/null && command -v clang++ >/dev/null &&
   echo '#include <vector>
int main() { return std::vector<int>(1).size() == 1 ? 0 : 1; }' |
     clang++ -std=c++20 -stdlib=libc++ -x c++ - -o /dev/null 2>/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ]; then
  suite build-libcxx build_and_test build-libcxx clang++ -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
    -DWB_GOOGLETEST_FROM_SOURCE=ON -DWB_BENCHMARKS=OFF
else
  skip build-libcxx "cmake, clang, libc++ or GoogleTest's sources are missing (Debian: apt-get install cmake clang libc++-14-dev libc++abi-14-dev googletest)"
fi

if command -v cmake >/dev/null && command -v qemu-i386 >/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ] &&
   echo 'int main() { return 0; }' | g++ -m32 -x c++ - -o /dev/null 2>/dev/null; then
  suite build-i686 build_and_test_emulated build-i686 cmake/linux-i686.cmake
else
  skip build-i686 "cmake, 32-bit libraries, qemu-user or GoogleTest's sources are missing (Debian: apt-get install cmake lib32stdc++-12-dev lib32gcc-12-dev libc6-dev-i386 qemu-user googletest)"
fi
if command -v cmake >/dev/null && command -v qemu-aarch64 >/dev/null &&
   command -v aarch64-linux-gnu-g++ >/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ]; then
  suite build-aarch64 build_and_test_emulated build-aarch64 cmake/linux-aarch64.cmake
else
  skip build-aarch64 "cmake, the ARM64 cross-compiler, qemu-user or GoogleTest's sources are missing (Debian: apt-get install cmake g++-aarch64-linux-gnu qemu-user googletest)"
fi

if command -v cmake >/dev/null && command -v emcc >/dev/null &&
   command -v node >/dev/null && [ -f /usr/src/googletest/CMakeLists.txt ]; then
  suite build-wasm wasm_unit_tests
else
  skip build-wasm "cmake, emscripten, Node or GoogleTest's sources are missing (Debian: apt-get install cmake emscripten nodejs googletest)"
fi

if ! built build; then
  skip valgrind "$no_plain_build"
elif command -v valgrind >/dev/null; then
  suite valgrind under_valgrind
else
  skip valgrind "valgrind is missing (Debian: apt-get install valgrind)"
fi

if command -v cmake >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v i686-w64-mingw32-g++-posix >/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ] &&
   { [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null; }; then
  suite windows windows/test.sh
else
  skip windows "cmake, MinGW-w64, GoogleTest's sources or Wine is missing (Debian: apt-get install cmake g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine64)"
fi

# The WebAssembly program under Node, then its page in each browser engine
# on the site the web suite built; web/test.sh exits 77 with its reason
# when tools are missing. Two engines at once, no more: WebKitGTK, the
# slowest, beside Chromium and then Firefox.
engines=(chromium firefox webkit)
if ! built build; then
  skip web "$no_plain_build"
  for engine in "${engines[@]}"; do skip "web-$engine" "$no_plain_build"; done
else
  suite web web/test.sh --no-browsers build
  if passed web; then
    suite_in_background web-webkit web/test.sh --engine webkit build
    suite web-chromium web/test.sh --engine chromium build
    suite web-firefox web/test.sh --engine firefox build
    suite_wait web-webkit
  else
    for engine in "${engines[@]}"; do
      skip "web-$engine" "needs the site that the web suite builds, and the web suite ${outcome[web]}"
    done
  fi
fi

if ! built build; then
  skip packages "$no_plain_build"
elif command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null &&
   command -v lintian >/dev/null && command -v zip >/dev/null &&
   command -v unzip >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v i686-w64-mingw32-g++-posix >/dev/null; then
  suite packages ./package_test.sh
else
  skip packages "dpkg-dev, debhelper, lintian, zip, unzip or MinGW-w64 is missing (Debian: apt-get install dpkg-dev debhelper lintian zip unzip g++-mingw-w64-x86-64 g++-mingw-w64-i686)"
fi

if [ "$stress" = yes ]; then
  if built build; then
    suite stress stress_tests
  else
    skip stress "$no_plain_build"
  fi
fi

# What ran on the program of a build whose own tests failed says so.
if built build && ! passed build; then
  for name in "${names[@]}"; do
    case $name in
      valgrind|web|web-*|packages|stress)
        notes[$name]="${notes[$name]:+${notes[$name]}; }on build/, whose own tests failed" ;;
    esac
  done
fi

# The summary, last, where a newcomer looks first.
count_passed=0 count_failed=0 count_skipped=0
echo "test.sh: summary" >&2
for name in "${names[@]}"; do
  case ${outcome[$name]} in
    passed) count_passed=$((count_passed + 1)); line="passed   $name${notes[$name]:+ (${notes[$name]})}" ;;
    failed) count_failed=$((count_failed + 1))
            line="FAILED   $name${notes[$name]:+ (${notes[$name]})}: ${why[$name]}" ;;
    skipped) count_skipped=$((count_skipped + 1)); line="skipped  $name: ${why[$name]}" ;;
  esac
  echo "  $line" >&2
done
if [ ${#not_installed[@]} -gt 0 ]; then
  echo "  not installed: ${not_installed[*]}" >&2
fi
totals="$count_passed passed, $count_failed failed"
[ "$count_skipped" -gt 0 ] && totals+=", $count_skipped skipped"
echo "test.sh: $totals" >&2
[ "$count_failed" -eq 0 ]
