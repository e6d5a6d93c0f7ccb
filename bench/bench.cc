// Throughput of the program's routines: the entry and the listing at the
// table's full capacity, the sort's kernels at several sizes, and the sort
// with and without its steps shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "bubble.h"
#include "console.h"
#include "diagnostics.h"
#include "search.h"
#include "steps.h"
#include "table.h"

namespace wb {
namespace {

// Reads a fixed text without copying it.
class TextBuf : public std::streambuf {
 public:
  explicit TextBuf(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// Takes any output and forgets it.
class SinkBuf : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

std::string FullTableInput() {
  std::mt19937 random(1);
  std::string text;
  for (std::int32_t i = 0; i < kCapacity; ++i) {
    text += std::to_string(static_cast<std::int32_t>(random()));
    text += '\n';
  }
  text += "0\n";
  return text;
}

void BM_Entry(benchmark::State& state) {
  const std::string input = FullTableInput();
  SinkBuf sink;
  std::streambuf* old_out = std::cout.rdbuf(&sink);
  for (auto _ : state) {
    TextBuf in(input);
    std::streambuf* old_in = std::cin.rdbuf(&in);
    wprowadzanie_liczb();
    std::cin.rdbuf(old_in);
  }
  std::cout.rdbuf(old_out);
  if (Tab[0] != kCapacity || HadProblems()) state.SkipWithError("bad entry");
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_Entry)->Unit(benchmark::kMillisecond);

void BM_Listing(benchmark::State& state) {
  std::mt19937 random(1);
  Tab[0] = kCapacity;
  std::int64_t bytes = 0;
  for (std::int32_t i = 1; i <= kCapacity; ++i) {
    Tab[i] = static_cast<std::int32_t>(random());
    bytes += static_cast<std::int64_t>(std::to_string(Tab[i]).size()) + 2;
  }
  SinkBuf sink;
  std::streambuf* old_out = std::cout.rdbuf(&sink);
  for (auto _ : state) drukowanie_tablicy();
  std::cout.rdbuf(old_out);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond);

// The floor for the entry and the listing: the standard library's own
// conversions of the same numbers, with nothing else to do.
void BM_FromChars(benchmark::State& state) {
  const std::string input = FullTableInput();
  for (auto _ : state) {
    const char* p = input.data();
    const char* const end = p + input.size();
    std::int64_t sum = 0;
    while (p < end) {
      std::int32_t value = 0;
      p = std::from_chars(p, end, value).ptr + 1;  // and its line end
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond);

void BM_ToChars(benchmark::State& state) {
  std::mt19937 random(1);
  std::vector<std::int32_t> values(kCapacity);
  for (auto& v : values) v = static_cast<std::int32_t>(random());
  std::vector<char> out(values.size() * 13);
  for (auto _ : state) {
    char* p = out.data();
    for (std::int32_t v : values) {
      p = std::to_chars(p, out.data() + out.size(), v).ptr;
      *p++ = ',';
      *p++ = ' ';
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(values.size() * 12));
}
BENCHMARK(BM_ToChars)->Unit(benchmark::kMillisecond);

// Compare-exchanges per nanosecond of each kernel, shown as G/s, over a
// whole sort of n random values: n passes of n - 1 comparisons each. Later
// passes run faster than early ones in the plain sort, whose branches grow
// predictable as the table gets ordered, so nothing less than the whole sort
// gives a fair figure. The second argument is the thread count.
void BM_BubbleSort(benchmark::State& state, std::string_view kernel) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Threading threading;
  threading.threads = static_cast<std::size_t>(state.range(1));
  std::mt19937 random(3);
  std::vector<std::int32_t> start(n);
  for (auto& v : start) v = static_cast<std::int32_t>(random());
  std::vector<std::int32_t> values;
  for (auto _ : state) {
    state.PauseTiming();
    values = start;
    state.ResumeTiming();
    RunBubblePasses(kernel, values.data(), n, n, nullptr, threading);
    benchmark::ClobberMemory();
  }
  if (!std::is_sorted(values.begin(), values.end())) {
    state.SkipWithError("not sorted");
  }
  state.counters["compare_exchanges"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(n - 1),
                         benchmark::Counter::kIsIterationInvariantRate,
                         benchmark::Counter::OneK::kIs1000);
}

// Every kernel on one thread and on all this process may use; the fastest
// also on the full table, and around where threads start to pay.
const bool kBubbleBenchmarks = [] {
  const auto all = static_cast<std::int64_t>(AvailableCpus());
  for (const BubbleKernel& kernel : BubbleKernels()) {
    auto* bench = benchmark::RegisterBenchmark(
        ("BM_BubbleSort/" + std::string(kernel.name)).c_str(), BM_BubbleSort,
        kernel.name);
    // Wall time: the rate of a threaded sort is that of the whole team.
    bench->ArgNames({"n", "threads"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (std::int64_t n : {1000, 10000, 100000}) {
      bench->Args({n, 1});
      if (all > 1) bench->Args({n, all});
    }
    if (kernel.name == FastestBubbleKernel()) {
      for (std::int64_t n : {2000, 3000, 5000}) {
        bench->Args({n, 1});
        if (all > 1) bench->Args({n, all});
      }
      bench->Args({kCapacity, 1});
      if (all > 1) bench->Args({kCapacity, all});
    }
  }
  return true;
}();

// What --kroki adds to the program's sort, sortowanie_babelkowe, of n
// random values: for a table larger than a screen, the count of its
// exchanges on a copy, before the sort. Each
// repetition sorts the same values without and with the steps, back to
// back, in turns first one and then the other first, so that both see the
// same load on a shared machine: ratio = with / without, in wall time as
// the user waits, and in processor time of all threads (cpu_ratio) as
// std::clock counts it. Run with repetitions and read the medians.
void BM_StepsCost(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  std::mt19937 random(5);
  std::vector<std::int32_t> start(static_cast<std::size_t>(n));
  for (auto& v : start) v = static_cast<std::int32_t>(random());
  SinkBuf sink;
  std::streambuf* old_out = std::cout.rdbuf(&sink);
  static bool steps_first = false;
  double wall[2] = {0, 0};  // without, with
  double cpu[2] = {0, 0};
  bool sorted = true;
  for (auto _ : state) {
    steps_first = !steps_first;
    for (int turn = 0; turn < 2; ++turn) {
      const int shown = (turn == 0) == steps_first ? 1 : 0;
      Tab[0] = n;
      std::copy(start.begin(), start.end(), Tab + 1);
      ShowSteps(shown == 1);
      const std::clock_t cpu_start = std::clock();
      const auto wall_start = std::chrono::steady_clock::now();
      sortowanie_babelkowe();
      wall[shown] += std::chrono::duration<double>(
                         std::chrono::steady_clock::now() - wall_start)
                         .count();
      cpu[shown] +=
          static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
      sorted = sorted && std::is_sorted(Tab + 1, Tab + 1 + n);
    }
    state.SetIterationTime(wall[0] + wall[1]);
  }
  ShowSteps(false);
  std::cout.rdbuf(old_out);
  if (!sorted) state.SkipWithError("not sorted");
  const auto runs = static_cast<double>(state.iterations());
  state.counters["without_s"] = wall[0] / runs;
  state.counters["with_s"] = wall[1] / runs;
  state.counters["ratio"] = wall[1] / wall[0];
  state.counters["cpu_ratio"] = cpu[1] / cpu[0];
}
BENCHMARK(BM_StepsCost)
    ->ArgName("n")
    ->Arg(300'000)
    ->Arg(kCapacity)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The count of the exchanges alone: what --kroki adds to a large table's
// sort.
void BM_CountInversions(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(5);
  std::vector<std::int32_t> start(n);
  for (auto& v : start) v = static_cast<std::int32_t>(random());
  std::vector<std::int32_t> values(n);
  std::vector<std::int32_t> scratch(n);
  for (auto _ : state) {
    state.PauseTiming();
    values = start;
    state.ResumeTiming();
    benchmark::DoNotOptimize(CountInversions(values.data(), scratch.data(), n));
  }
}
BENCHMARK(BM_CountInversions)
    ->ArgName("n")
    ->Arg(300'000)
    ->Arg(kCapacity)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb

BENCHMARK_MAIN();
