#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: medians of five runs
# (three for the slow whole-table sorts), the repetitions of all interleaved
# so that a drift in the machine's speed falls on every benchmark alike.
# Arguments go to the benchmark, e.g. --benchmark_filter=avx512.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$here/build" --target wb_bench -j "$(nproc 2>/dev/null || echo 2)" >&2
if [ ! -x "$here/build/bench/wb_bench" ]; then
  echo "bench/run.sh: Google Benchmark is missing (Debian: apt-get install libbenchmark-dev)" >&2
  exit 1
fi
exec "$here/build/bench/wb_bench" --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true "$@"
