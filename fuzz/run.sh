#!/usr/bin/env bash
# Fuzzes each target with libFuzzer for the given seconds (default 60) and
# fails on any finding. Needs clang with libFuzzer (Debian: apt-get install
# clang libclang-rt-14-dev). New inputs go to build-fuzz/corpus, findings to
# build-fuzz/findings: a finding becomes a file in fuzz/corpus and a test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is missing (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi
CXX=clang++ cmake -S . -B build-fuzz -DWB_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" >&2

mkdir -p build-fuzz/findings
for target in entry dialogue; do
  echo "== fuzzing $target for ${seconds}s" >&2
  mkdir -p "build-fuzz/corpus/$target"
  "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
