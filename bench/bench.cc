// Throughput of the program's routines: the entry and the listing at the
// table's full capacity, the sort's kernels at several sizes, and the sort
// with and without its steps shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "console/console.h"
#include "diagnostics.h"
#include "sort/bubble.h"
#include "sort/cpu.h"
#include "sort/inversions.h"
#include "sort/registry.h"
#include "sort/threads.h"
#include "steps/steps.h"
#include "table.h"
#include "table_sort.h"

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

// The ceiling beside the kernels: how many independent signed 32-bit
// minima and maxima this processor issues, at each vector width it has.
// Inline assembly, so that no compiler can fold or reorder them: 24 a loop,
// from two source registers into twelve destinations that nothing reads.
// A compare-exchange is a minimum and a maximum per lane, so the figure is
// given, like the kernels', in compare-exchanges: the most a kernel of that
// width could reach with nothing else to do. x86-64 Linux only.
#if defined(__x86_64__) && defined(__linux__)
#define WB_CEILING 1
// One instruction into each of the twelve destinations. `src` is the
// operands before the destination: two registers with AVX, or one in
// SSE4.1's two-operand form, where each destination then also feeds its
// next write: twelve chains of one-cycle operations, still more than the
// processor can issue at once.
// clang-format off
#define WB_TWELVE(op, src, r)                                               \
  op src r "0\n\t" op src r "1\n\t" op src r "2\n\t" op src r "3\n\t"       \
  op src r "4\n\t" op src r "5\n\t" op src r "6\n\t" op src r "7\n\t"       \
  op src r "8\n\t" op src r "9\n\t" op src r "10\n\t" op src r "11\n\t"
#define WB_CEILING_LOOP(min, max, src, r)                                   \
  __asm__ volatile("1:\n\t" WB_TWELVE(min, src, r) WB_TWELVE(max, src, r)   \
                   "dec %0\n\tjnz 1b"                                       \
                   : "+r"(rounds)                                           \
                   :                                                        \
                   : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5",        \
                     "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "cc")
// clang-format on

void MinMaxRounds(int bits, std::uint64_t rounds) {
  if (bits == 128) {
    WB_CEILING_LOOP("pminsd ", "pmaxsd ", "%%xmm15, ", "%%xmm");
  } else if (bits == 256) {
    WB_CEILING_LOOP("vpminsd ", "vpmaxsd ", "%%ymm14, %%ymm15, ", "%%ymm");
    __asm__ volatile("vzeroupper");
  } else {
    WB_CEILING_LOOP("vpminsd ", "vpmaxsd ", "%%zmm14, %%zmm15, ", "%%zmm");
    __asm__ volatile("vzeroupper");
  }
}

bool HasWidth(int bits) {
  const cpu::Features& has = cpu::ThisProcessor();
  return bits == 128 ? has.sse41 : bits == 256 ? has.avx2 : has.avx512;
}

// The processor time this thread, or this process with all its threads,
// has had, in ns: unlike the time on the clock, it leaves out the time
// other programs had the CPU.
double CpuNanos(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e9 +
         static_cast<double>(now.tv_nsec);
}
double ThreadNanos() { return CpuNanos(CLOCK_THREAD_CPUTIME_ID); }

// Compare-exchanges per ns at the ceiling, over about 10 ms.
double CeilingRate(int bits) {
  const std::uint64_t rounds = 3'000'000 * 128 / static_cast<unsigned>(bits);
  const double start = ThreadNanos();
  MinMaxRounds(bits, rounds);
  // 12 minima and 12 maxima a round: 12 compare-exchanges per lane.
  return 12.0 * (bits / 32) * static_cast<double>(rounds) /
         (ThreadNanos() - start);
}

void BM_Ceiling(benchmark::State& state) {
  const auto bits = static_cast<int>(state.range(0));
  if (!HasWidth(bits)) {
    state.SkipWithError("not on this processor");
    return;
  }
  constexpr std::uint64_t kRounds = 1'000'000;
  for (auto _ : state) MinMaxRounds(bits, kRounds);
  state.counters["compare_exchanges"] =
      benchmark::Counter(12.0 * (bits / 32) * static_cast<double>(kRounds),
                         benchmark::Counter::kIsIterationInvariantRate,
                         benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_Ceiling)
    ->ArgName("bits")
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond);

// The vector width of a kernel's instructions, for its ceiling; 0 for none
// measured.
int KernelBits(std::string_view kernel) {
  if (kernel.starts_with("avx512")) return 512;
  if (kernel.starts_with("avx2")) return 256;
  if (kernel.starts_with("sse41") || kernel == "portable") return 128;
  return 0;
}
#endif

// Compare-exchanges per nanosecond of each kernel, shown as G/s, over a
// whole sort of n random values: n passes of n - 1 comparisons each. Later
// passes run faster than early ones in the plain sort, whose branches grow
// predictable as the table gets ordered, so nothing less than the whole sort
// gives a fair figure. The second argument is the thread count.
//
// The kernel's ceiling on one CPU is measured too, just before and just
// after the sorts, and `of_ceiling` is the kernel's rate per CPU as a share
// of it, both in processor time: the machines here are shared and their
// speed drifts, so a ratio is only worth something when both sides are
// measured together. On several threads the rate per CPU is the sort's
// exchanges over the processor time of all the threads.
void BM_BubbleSort(benchmark::State& state, std::string_view kernel) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Threading threading;
  threading.threads = static_cast<std::size_t>(state.range(1));
  std::mt19937 random(3);
  std::vector<std::int32_t> start(n);
  for (auto& v : start) v = static_cast<std::int32_t>(random());
  std::vector<std::int32_t> values;
#if defined(WB_CEILING)
  const int bits = KernelBits(kernel);
  const double ceiling_before = bits != 0 ? CeilingRate(bits) : 0;
  // On several threads, the processor time of them all: what waiting for
  // one another costs them, spinning or in system calls, and what sharing
  // the table's cache lines slows them, but not the time they slept.
  const clockid_t clock = threading.threads == 1 ? CLOCK_THREAD_CPUTIME_ID
                                                 : CLOCK_PROCESS_CPUTIME_ID;
  double sorting = 0;  // ns of processor time
  double waited = 0;   // ns on the clock
#endif
  for (auto _ : state) {
    state.PauseTiming();
    values = start;
    state.ResumeTiming();
#if defined(WB_CEILING)
    const double begin = bits != 0 ? CpuNanos(clock) : 0;
    const auto begun = std::chrono::steady_clock::now();
#endif
    RunBubblePasses(kernel, values.data(), n, n, nullptr, threading);
    benchmark::ClobberMemory();
#if defined(WB_CEILING)
    if (bits != 0) {
      sorting += CpuNanos(clock) - begin;
      waited += std::chrono::duration<double, std::nano>(
                    std::chrono::steady_clock::now() - begun)
                    .count();
    }
#endif
  }
  if (!std::is_sorted(values.begin(), values.end())) {
    state.SkipWithError("not sorted");
  }
  const double exchanges = static_cast<double>(n) * static_cast<double>(n - 1);
  state.counters["compare_exchanges"] = benchmark::Counter(
      exchanges, benchmark::Counter::kIsIterationInvariantRate,
      benchmark::Counter::OneK::kIs1000);
#if defined(WB_CEILING)
  if (bits != 0) {
    const double ceiling = (ceiling_before + CeilingRate(bits)) / 2;
    const double rate =
        exchanges * static_cast<double>(state.iterations()) / sorting;
    // Compare-exchanges per ns of processor time, and the share.
    state.counters["ceiling"] = ceiling;
    state.counters["per_cpu_ns"] = rate;
    state.counters["of_ceiling"] = rate / ceiling;
    // On the clock, against the ceiling of as many CPUs as the team has
    // (all for threads:0, the program's own choice): the share of the
    // limit that a user waits for.
    const double cpus = static_cast<double>(
        threading.threads != 0 ? threading.threads : AvailableCpus());
    state.counters["of_limit"] = exchanges *
                                 static_cast<double>(state.iterations()) /
                                 (waited * cpus * ceiling);
  }
#endif
}

// Every kernel on one thread and on all this process may use; the fastest
// also around where threads start to pay, and on the full table at 1, 2, 4
// and 8 threads, all, and the program's own choice (threads:0).
const bool kBubbleBenchmarks = [] {
  const auto all = static_cast<std::int64_t>(AvailableCpus());
  for (const kernels::Kernel& kernel : kernels::Runnable()) {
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
    if (kernel.name == FastestKernel()) {
      for (std::int64_t n : {2000, 3000, 5000}) {
        bench->Args({n, 1});
        if (all > 1) bench->Args({n, all});
      }
      // The full table's scaling: 1, 2, 4 and 8 threads and all.
      for (std::int64_t k : {1, 2, 4, 8}) {
        if (k < all || k == 1) bench->Args({kCapacity, k});
      }
      if (all > 1) {
        bench->Args({kCapacity, all});
        // threads:0, as the program runs: the team weighed against one
        // thread in stages.
        bench->Args({kCapacity, 0});
      }
    }
  }
  return true;
}();

// What --kroki adds to the program's sort, sortowanie_babelkowe, of n
// random values: for a table larger than a screen, the count of its
// exchanges and of its passes that exchange, on a copy before the sort, and
// the sketches of the table before and after. Each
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
  // As main sets them up: the console's lines, and the records for a page.
  ConsoleSteps console(std::cout);
  JsonSteps records(SendStepRecords);
  StepTee steps(console, records);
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
      SetStepListener(shown == 1 ? &steps : nullptr);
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
  SetStepListener(nullptr);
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

// The count of the exchanges, pass by pass, alone: what --kroki adds to a
// large table's sort.
void BM_ProfileExchanges(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(5);
  std::vector<std::int32_t> values(n);
  for (auto& v : values) v = static_cast<std::int32_t>(random());
  std::vector<std::uint64_t> keyed(n);
  std::vector<std::uint64_t> scratch(n);
  std::array<PassGroup, kPassGroupsMost> groups;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ProfileExchanges(values.data(), n, keyed.data(),
                                              scratch.data(), groups));
  }
}
BENCHMARK(BM_ProfileExchanges)
    ->ArgName("n")
    ->Arg(300'000)
    ->Arg(kCapacity)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb

BENCHMARK_MAIN();
