#!/usr/bin/env bash
# Builds and runs every test, with warnings as errors in every build:
#  - the plain build with the default compiler ($CXX, else c++);
#  - AddressSanitizer and UndefinedBehaviorSanitizer with the other one of
#    GCC and Clang, so that both compilers build the code on every run;
#  - Clang with libc++, GoogleTest built from its sources to match;
#  - 32-bit x86 and ARM64 builds, their tests under qemu;
#  - the dialogue tests once more with the program under valgrind;
#  - the Windows build's tests under Wine;
#  - the WebAssembly program under Node and its page in Chromium (web/);
#  - the packages that ./package.sh makes, and the installed tree.
# The fuzz targets' corpus is replayed by ctest in each build. A suite whose
# tools are missing is skipped, and says so with what to install.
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

default_cxx=${CXX:-c++}
for tool in cmake "$default_cxx"; do
  if ! command -v "$tool" >/dev/null; then
    echo "test.sh: $tool is missing (Debian: apt-get install cmake g++ libgtest-dev)" >&2
    exit 1
  fi
done

jobs=$(nproc 2>/dev/null || echo 2)
skipped=()
skip() {  # what, why
  echo "test.sh: SKIPPED $1: $2" >&2
  skipped+=("$1")
}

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

run_suite() {  # build folder, C++ compiler, then CMake options
  configure "$@"
  cmake --build "$1" -j "$jobs" >&2
  ctest --test-dir "$1" -j "$jobs" --output-on-failure -LE stress
}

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

stress_option=-DWB_STRESS_TESTS=OFF
[ "$stress" = yes ] && stress_option=-DWB_STRESS_TESTS=ON
run_suite build "$default_cxx" -DCMAKE_BUILD_TYPE=Release "$stress_option"
run_suite build-sanitize "$other_cxx" -DCMAKE_BUILD_TYPE=Debug -DWB_SANITIZE=ON

# The sort's threads under ThreadSanitizer: the other tests start no thread.
if echo 'int main() { return 0; }' |
   "$other_cxx" -fsanitize=thread -x c++ - -o /dev/null 2>/dev/null; then
  configure build-tsan "$other_cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWB_TSAN=ON -DWB_BENCHMARKS=OFF
  cmake --build build-tsan -j "$jobs" --target bubble_test >&2
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bubble_test \
    --gtest_brief=1
else
  skip "the ThreadSanitizer run" "$other_cxx cannot build with -fsanitize=thread (Debian: apt-get install clang libclang-rt-14-dev)"
fi

# libc++ is the standard library of macOS and FreeBSD.
if command -v clang++ >/dev/null &&
   echo '#include <vector>
int main() { return std::vector<int>(1).size() == 1 ? 0 : 1; }' |
     clang++ -std=c++20 -stdlib=libc++ -x c++ - -o /dev/null 2>/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ]; then
  run_suite build-libcxx clang++ -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
    -DWB_GOOGLETEST_FROM_SOURCE=ON -DWB_BENCHMARKS=OFF
else
  skip "the Clang/libc++ build" "clang, libc++ or GoogleTest's sources are missing (Debian: apt-get install clang libc++-14-dev libc++abi-14-dev googletest)"
fi

# 32-bit x86 and ARM64, each built with its own kernels and tested under
# user-mode emulation.
run_emulated() {  # build folder, toolchain file
  echo "== $1 under $(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \([a-z0-9-]*\).*/\1/p' "$2")" >&2
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$2" -DCMAKE_BUILD_TYPE=Release \
    -DWB_WERROR=ON -DWB_REQUIRE_TESTS=ON -DWB_BENCHMARKS=OFF >&2
  cmake --build "$1" -j "$jobs" >&2
  ctest --test-dir "$1" -j "$jobs" --output-on-failure
}
if command -v qemu-i386 >/dev/null && [ -f /usr/src/googletest/CMakeLists.txt ] &&
   echo 'int main() { return 0; }' | g++ -m32 -x c++ - -o /dev/null 2>/dev/null; then
  run_emulated build-i686 cmake/linux-i686.cmake
else
  skip "the 32-bit x86 tests" "32-bit libraries, qemu-user or GoogleTest's sources are missing (Debian: apt-get install lib32stdc++-12-dev lib32gcc-12-dev libc6-dev-i386 qemu-user googletest)"
fi
if command -v qemu-aarch64 >/dev/null && command -v aarch64-linux-gnu-g++ >/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ]; then
  run_emulated build-aarch64 cmake/linux-aarch64.cmake
else
  skip "the ARM64 tests" "the ARM64 cross-compiler, qemu-user or GoogleTest's sources are missing (Debian: apt-get install g++-aarch64-linux-gnu qemu-user googletest)"
fi

if command -v valgrind >/dev/null; then
  echo "== valgrind" >&2
  WB_TEST_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full" \
    build/main_test --gtest_filter='Program.RunsTheDialogue:Program.TreatsStreamFaults*'
else
  skip "the valgrind run" "valgrind is missing (Debian: apt-get install valgrind)"
fi

if command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v i686-w64-mingw32-g++-posix >/dev/null &&
   [ -f /usr/src/googletest/CMakeLists.txt ] &&
   { [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null; }; then
  echo "== windows" >&2
  windows/test.sh
else
  skip "the Windows tests" "MinGW-w64, GoogleTest's sources or Wine is missing (Debian: apt-get install g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine64)"
fi

web/test.sh build || { [ $? -eq 77 ] && skip "the web tests" "see web/test.sh's reason above" || exit 1; }

if command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null &&
   command -v lintian >/dev/null && command -v zip >/dev/null &&
   command -v unzip >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
   command -v i686-w64-mingw32-g++-posix >/dev/null; then
  echo "== packages" >&2
  ./package_test.sh
else
  skip "the package tests" "dpkg-dev, debhelper, lintian, zip, unzip or MinGW-w64 is missing (Debian: apt-get install dpkg-dev debhelper lintian zip unzip g++-mingw-w64-x86-64 g++-mingw-w64-i686)"
fi

if [ "$stress" = yes ]; then
  echo "== stress" >&2
  ctest --test-dir build --output-on-failure -L stress
fi

if [ ${#skipped[@]} -gt 0 ]; then
  echo "test.sh: passed, but skipped: $(IFS=,; echo "${skipped[*]}" | sed 's/,/, /g')" >&2
else
  echo "test.sh: passed, nothing skipped" >&2
fi
