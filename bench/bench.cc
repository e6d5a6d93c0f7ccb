// Throughput of the program's routines: the entry and the listing at the
// table's full capacity, and the sort's kernels at several sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "bubble.h"
#include "console.h"
#include "cpu.h"
#include "diagnostics.h"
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

// The ceiling beside the kernels: how many independent signed 32-bit
// minima and maxima this processor issues, at each vector width it has.
// Inline assembly, so that no compiler can fold or reorder them: 24 a loop,
// from two source registers into twelve destinations that nothing reads.
// A compare-exchange is a minimum and a maximum per lane, so the figure is
// given, like the kernels', in compare-exchanges: the most a kernel of that
// width could reach with nothing else to do.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// One instruction into each of the twelve destinations: `src` is the
// operands before the destination, "%%ymm14, %%ymm15, " with AVX, or
// "%%xmm15, " for SSE4.1's two-operand form, where each destination then
// also feeds its next write: twelve chains of one-cycle operations, still
// more than the processor can issue at once.
#define WB_TWELVE(op, src, r)                                                  \
  op " " src r "0\n\t" op " " src r "1\n\t" op " " src r "2\n\t" op " " src r  \
     "3\n\t" op " " src r "4\n\t" op " " src r "5\n\t" op " " src r "6\n\t" op \
     " " src r "7\n\t" op " " src r "8\n\t" op " " src r "9\n\t" op " " src r  \
     "10\n\t" op " " src r "11\n\t"
#define WB_CEILING_LOOP(min, max, src, r)                                    \
  __asm__ volatile("1:\n\t" WB_TWELVE(min, src, r)                           \
                       WB_TWELVE(max, src, r) "dec %0\n\tjnz 1b"             \
                   : "+r"(rounds)                                            \
                   :                                                         \
                   : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", \
                     "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "cc")

void MinMaxRounds(int bits, std::uint64_t rounds) {
  if (bits == 128) {
    WB_CEILING_LOOP("pminsd", "pmaxsd", "%%xmm15, ", "%%xmm");
  } else if (bits == 256) {
    WB_CEILING_LOOP("vpminsd", "vpmaxsd", "%%ymm14, %%ymm15, ", "%%ymm");
    __asm__ volatile("vzeroupper");
  } else {
    WB_CEILING_LOOP("vpminsd", "vpmaxsd", "%%zmm14, %%zmm15, ", "%%zmm");
    __asm__ volatile("vzeroupper");
  }
}

void BM_Ceiling(benchmark::State& state) {
  const auto bits = static_cast<int>(state.range(0));
  const cpu::Features& has = cpu::ThisProcessor();
  const bool runs = bits == 128   ? has.sse41
                    : bits == 256 ? has.avx2
                                  : has.avx512;
  if (!runs) {
    state.SkipWithError("not on this processor");
    return;
  }
  constexpr std::uint64_t kRounds = 1'000'000;
  for (auto _ : state) MinMaxRounds(bits, kRounds);
  // 12 minima and 12 maxima a round: 12 compare-exchanges per lane.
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
#endif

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

}  // namespace
}  // namespace wb

BENCHMARK_MAIN();
