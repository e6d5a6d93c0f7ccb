#include "sort/bubble.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

#include "sort/cpu.h"
#include "sort/kernels.h"
#include "sort/threads.h"

namespace wb {
namespace kernels {
namespace {

void Relax() {
#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
  __builtin_ia32_pause();
#endif
}

}  // namespace

// The count goes up; a wake-up only when the thread after has said it
// sleeps. Both sides store, then load what the other stores, all
// sequentially consistent: either the sleeper sees the new count and does
// not sleep, or this sees its flag and wakes it.
void SweepLink::Publish(std::uint64_t written) const {
  own_->written.store(written, std::memory_order_seq_cst);
  if (own_->asleep.load(std::memory_order_seq_cst) != 0) {
    WakeAll(own_->written);
  }
}

std::size_t SweepLink::Advance(std::size_t step, std::size_t written) const {
  Publish(own_base_ + written);
  if (before_ == nullptr) return step + chunk_;
  // Value `step` is there once the sweep before has written step + 1 values;
  // past the table, once it has written them all.
  const std::uint64_t needed = before_base_ + std::min(step + 1, n_);
  std::uint64_t seen = before_->written.load(std::memory_order_acquire);
  // A short spin for a hand-over that is due any moment, then a real wait,
  // so that a thread without a core of its own does not hold one up.
  for (int spins = 0; seen < needed && spins < 1000; ++spins) {
    Relax();
    seen = before_->written.load(std::memory_order_acquire);
  }
  if (seen < needed) {
    while (seen < needed) {
      before_->asleep.store(1, std::memory_order_seq_cst);
      seen = before_->written.load(std::memory_order_seq_cst);
      if (seen >= needed) break;
      WaitWhileEqual(before_->written, seen);
      seen = before_->written.load(std::memory_order_acquire);
    }
    before_->asleep.store(0, std::memory_order_relaxed);
  }
  const std::uint64_t there = seen - before_base_;
  return there >= n_ ? step + chunk_
                     : std::min(step + chunk_, static_cast<std::size_t>(there));
}

void SweepLink::Finish() const { Publish(own_base_ + n_); }

void SweepPlain(std::int32_t* values, std::size_t n, std::size_t passes,
                const SweepLink* link) {
  for (std::size_t pass = 0; pass < passes; ++pass) {
    std::size_t horizon = link != nullptr ? 0 : ~std::size_t{0};
    for (std::size_t j = 0; j + 1 < n; ++j) {
      // Values 0 to j - 1 are final; j + 1 is read.
      if (j + 1 >= horizon) horizon = link->Advance(j + 1, j);
      if (values[j] > values[j + 1]) std::swap(values[j], values[j + 1]);
    }
    if (link != nullptr) link->Finish();
  }
}

}  // namespace kernels

namespace {

struct Kernel {
  std::string_view name;
  // Kernels of one instruction set are variants of each other: the fastest
  // of them is found by trial.
  std::string_view instructions;
  bool cpu::Features::*needs;  // nullptr: any processor
  std::size_t width;           // passes in one sweep
  kernels::Sweep sweep;
};

// Every kernel this build has, the widest instruction sets first and the
// variants of one set together; the portable ones need nothing and come
// last. Which exist is decided in CMakeLists.txt, which defines
// WB_KERNEL_<NAME> for each.
constexpr Kernel kKernels[] = {
#if defined(WB_KERNEL_AVX512)
    {"avx512", "avx512", &cpu::Features::avx512, kernels::kAvx512Width,
     kernels::SweepAvx512},
    {"avx512-ternlog", "avx512", &cpu::Features::avx512, kernels::kAvx512Width,
     kernels::SweepAvx512Ternary},
#endif
#if defined(WB_KERNEL_AVX2)
    {"avx2", "avx2", &cpu::Features::avx2, kernels::kAvx2Width,
     kernels::SweepAvx2},
    {"avx2-xor", "avx2", &cpu::Features::avx2, kernels::kAvx2Width,
     kernels::SweepAvx2Xor},
    {"avx2-line", "avx2", &cpu::Features::avx2, kernels::kAvx2LineWidth,
     kernels::SweepAvx2Line},
    {"avx2-line-xor", "avx2", &cpu::Features::avx2, kernels::kAvx2LineWidth,
     kernels::SweepAvx2LineXor},
#endif
#if defined(WB_KERNEL_SSE41)
    {"sse41", "sse41", &cpu::Features::sse41, kernels::kSse41Width,
     kernels::SweepSse41},
    {"sse41-line", "sse41", &cpu::Features::sse41, kernels::kSse41LineWidth,
     kernels::SweepSse41Line},
#endif
#if defined(WB_KERNEL_NEON)
    {"neon", "neon", nullptr, kernels::kNeonWidth, kernels::SweepNeon},
#endif
#if defined(WB_KERNEL_SIMD128)
    {"simd128", "simd128", nullptr, kernels::kSimd128Width,
     kernels::SweepSimd128},
    {"simd128-wide", "simd128", nullptr, kernels::kSimd128WideWidth,
     kernels::SweepSimd128Wide},
    {"simd128-chain", "simd128", nullptr, kernels::kSimd128ChainWidth,
     kernels::SweepSimd128Chain},
    {"simd128-pairs", "simd128", nullptr, kernels::kSimd128PairsWidth,
     kernels::SweepSimd128Pairs},
#endif
    {"portable", "portable", nullptr, kernels::kPortableWidth,
     kernels::SweepPortable},
    {"plain", "plain", nullptr, 1, kernels::SweepPlain},
};

bool Runs(const Kernel& kernel, const cpu::Features& features) {
  return kernel.needs == nullptr || features.*kernel.needs;
}

// The variants of the widest instruction set a processor with these
// features has.
std::vector<const Kernel*> Entrants(const cpu::Features& features) {
  const Kernel* first = nullptr;
  for (const Kernel& kernel : kKernels) {
    if (Runs(kernel, features)) {
      first = &kernel;
      break;
    }
  }
  std::vector<const Kernel*> variants;
  for (const Kernel& kernel : kKernels) {
    if (kernel.instructions == first->instructions) {
      variants.push_back(&kernel);
    }
  }
  return variants;
}

const Kernel* Find(std::string_view name) {
  for (const Kernel& kernel : kKernels) {
    if (kernel.name == name) {
      return Runs(kernel, cpu::ThisProcessor()) ? &kernel : nullptr;
    }
  }
  return nullptr;
}

// Sweeps begin + first, begin + first + threads, ... below `end`: each
// follows the sweep before it, on the thread before this one; the first,
// `begin`, follows none, the sweeps before it being done. Returns the passes
// last shown as done.
std::size_t RunSweeps(const Kernel& kernel, std::int32_t* values, std::size_t n,
                      std::size_t passes, std::size_t begin, std::size_t end,
                      std::size_t first, std::size_t threads,
                      kernels::SweepCount* counts, std::size_t chunk,
                      const PassProgress* progress) {
  std::size_t shown = 0;
  for (std::size_t r = first; begin + r < end; r += threads) {
    const std::size_t s = begin + r;
    const std::size_t now = std::min(kernel.width, passes - s * kernel.width);
    if (threads == 1) {
      kernel.sweep(values, n, now, nullptr);
    } else {
      const kernels::SweepLink link(
          r > 0 ? &counts[(r - 1) % threads] : nullptr,
          (r > 0 ? r - 1 : 0) * std::uint64_t{n + 1}, &counts[first],
          r * std::uint64_t{n + 1}, n, chunk);
      kernel.sweep(values, n, now, &link);
    }
    // Sweep s is done only once every sweep before it is: it read all they
    // wrote.
    if (progress != nullptr && *progress) {
      shown = std::min(passes, (s + 1) * kernel.width);
      (*progress)(shown, passes);
    }
  }
  return shown;
}

// A sweep that follows close behind the one before it reads lines that
// CPU is still writing around, and polls a count it keeps storing: on AMD
// Zen 5, two threads ran at 89 compare-exchanges per ns of processor time
// with a hand-over every 2,048 values and 96.5 with one every 32,768 (one
// thread: 97 to 99). But each thread trails the one before by a chunk at
// least, and the wavefront stays full only while the threads' trail is a
// small part of the table.
std::size_t HandOverChunk(std::size_t n, std::size_t threads) {
  constexpr std::size_t kLeast = 2048;
  constexpr std::size_t kMost = 32768;
  return std::clamp(n / (8 * threads), kLeast, kMost);
}

// Sweeps [begin, end) on up to `wanted` threads, this one among them.
// Returns the passes last shown as done.
std::size_t RunStage(const Kernel& kernel, std::int32_t* values, std::size_t n,
                     std::size_t passes, std::size_t begin, std::size_t end,
                     std::size_t wanted, const Threading& threading,
                     const PassProgress& progress) {
  wanted = std::min(wanted, end - begin);
  const std::size_t chunk =
      threading.chunk != 0 ? threading.chunk : HandOverChunk(n, wanted);
  if (wanted <= 1) {
    return RunSweeps(kernel, values, n, passes, begin, end, 0, 1, nullptr,
                     chunk, &progress);
  }

  // The helpers wait until it is known how many could be started: the
  // sweeps go round them all, and a refused thread takes no turn.
  const std::unique_ptr<kernels::SweepCount[]> counts(
      new kernels::SweepCount[wanted]);
  std::atomic<std::uint64_t> team{0};
  const auto help = [&](std::size_t first) {
    while (team.load(std::memory_order_acquire) == 0) WaitWhileEqual(team, 0);
    RunSweeps(kernel, values, n, passes, begin, end, first,
              static_cast<std::size_t>(team.load()), counts.get(), chunk,
              nullptr);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(wanted - 1);
  for (std::size_t i = 1; i < wanted; ++i) {
    // Numbered by the threads started, so that a refused one leaves no gap
    // in the round: the shortage may pass, and a later one be given.
    const std::size_t first = helpers.size() + 1;
    try {
      helpers.push_back(threading.start
                            ? threading.start([&help, first] { help(first); })
                            : std::thread(help, first));
    } catch (const std::system_error&) {
      // On with the threads there are.
    }
  }
  const std::size_t threads = 1 + helpers.size();
  team.store(threads, std::memory_order_release);
  WakeAll(team);
  const std::size_t shown =
      RunSweeps(kernel, values, n, passes, begin, end, 0, threads,
                counts.get(), chunk, &progress);
  for (std::thread& helper : helpers) helper.join();
  return shown;
}

// A team goes at the pace of the time its threads all run at once, each
// waiting for the one before it. Where other programs take CPUs, or a host
// runs more virtual CPUs than it has, that may be slower than one thread
// alone. So a long run goes in stages, each timed: the team first, then one
// thread briefly, then the faster, and the slower again briefly every
// kStagesBetweenTrials stages, since the machine's load changes. One
// thread is not tried again while the team is near its full speed-up.
constexpr std::size_t kStagesBetweenTrials = 8;
constexpr std::size_t kStagesPerRun = 64;

std::size_t RunWeighingTheTeam(const Kernel& kernel, std::int32_t* values,
                               std::size_t n, std::size_t passes,
                               std::size_t sweeps, std::size_t wanted,
                               const Threading& threading,
                               const PassProgress& progress) {
  const std::size_t stage =
      threading.stage != 0 ? threading.stage
                           : std::max(4 * wanted, sweeps / kStagesPerRun);
  const std::size_t trial = std::max(wanted, stage / 4);
  using Seconds = std::chrono::duration<double>;
  Seconds one_pace = Seconds::max();  // per sweep
  Seconds team_pace = Seconds::max();
  std::size_t done = 0;
  std::size_t shown = 0;
  const auto run = [&](bool with_team, std::size_t count) {
    if (done == sweeps) return;  // a first stage that took the whole run
    const std::size_t end = std::min(sweeps, done + count);
    const auto start = std::chrono::steady_clock::now();
    shown = RunStage(kernel, values, n, passes, done, end,
                     with_team ? wanted : 1, threading, progress);
    (with_team ? team_pace : one_pace) =
        (std::chrono::steady_clock::now() - start) /
        static_cast<double>(end - done);
    done = end;
  };
  run(true, stage);
  run(false, trial);
  std::size_t since_trial = 0;
  while (done < sweeps) {
    const bool team_faster = team_pace <= one_pace;
    const bool scaling =
        team_faster && one_pace.count() >=
                           0.75 * static_cast<double>(wanted) * team_pace.count();
    if (++since_trial >= kStagesBetweenTrials && !scaling) {
      run(!team_faster, trial);
      since_trial = 0;
    } else {
      run(team_faster, stage);
    }
  }
  return shown;
}

}  // namespace

std::vector<BubbleKernel> BuiltBubbleKernels() {
  std::vector<BubbleKernel> built;
  for (const Kernel& kernel : kKernels) {
    built.push_back({kernel.name, kernel.width});
  }
  return built;
}

std::vector<BubbleKernel> BubbleKernelsFor(const cpu::Features& features) {
  std::vector<BubbleKernel> usable;
  for (const Kernel& kernel : kKernels) {
    if (Runs(kernel, features)) usable.push_back({kernel.name, kernel.width});
  }
  return usable;
}

std::vector<BubbleKernel> BubbleKernels() {
  return BubbleKernelsFor(cpu::ThisProcessor());
}

std::vector<BubbleKernel> RacedBubbleKernels(const cpu::Features& features) {
  std::vector<BubbleKernel> raced;
  for (const Kernel* kernel : Entrants(features)) {
    raced.push_back({kernel->name, kernel->width});
  }
  return raced;
}

// Variants for one instruction set stand together in kKernels; which is the
// faster depends on the processor's execution ports, which no feature flag
// tells. So they race on a small table, each a sweep at a time, three rounds
// interleaved so that a passing disturbance hurts one round only: about a
// tenth of a millisecond, once. Variants of different widths are compared
// by their time per pass.
//
// WebAssembly's variants differ in the registers they ask of the engine,
// which only a trial tells too. There the clock is coarse (5 us, in a page
// 100 us without isolation) and a function's first runs are the engine's
// quick first compilation, until its optimizing one is ready: a larger
// table and more rounds, some 10 ms once, of which the best counts.
#if defined(__EMSCRIPTEN__)
constexpr std::size_t kRaceValues = 1 << 16;
constexpr int kRaceRounds = 8;
#else
constexpr std::size_t kRaceValues = 4096;
constexpr int kRaceRounds = 3;
#endif

const Kernel& Race() {
  const std::vector<const Kernel*> variants = Entrants(cpu::ThisProcessor());
  if (variants.size() == 1) return *variants.front();
  std::vector<std::int32_t> table(kRaceValues);
  std::vector<std::chrono::steady_clock::duration> best(
      variants.size(), std::chrono::steady_clock::duration::max());
  for (int round = 0; round < kRaceRounds; ++round) {
    for (std::size_t i = 0; i < variants.size(); ++i) {
      std::uint32_t seed = 12345;
      for (std::int32_t& value : table) {
        seed = seed * 1103515245u + 12345u;
        value = static_cast<std::int32_t>(seed >> 1);
      }
      const auto start = std::chrono::steady_clock::now();
      variants[i]->sweep(table.data(), table.size(), variants[i]->width,
                         nullptr);
      best[i] = std::min(best[i], std::chrono::steady_clock::now() - start);
    }
  }
  // Variants may differ in width: the fastest runs a pass in least time.
  const auto per_pass = [&](std::size_t i) {
    return std::chrono::duration<double>(best[i]).count() /
           static_cast<double>(variants[i]->width);
  };
  std::size_t fastest = 0;
  for (std::size_t i = 1; i < variants.size(); ++i) {
    if (per_pass(i) < per_pass(fastest)) fastest = i;
  }
  return *variants[fastest];
}

std::string_view FastestBubbleKernel() {
  static const std::string_view fastest = Race().name;
  return fastest;
}

std::size_t DefaultThreads(std::size_t n) {
  return n >= kThreadsPayFrom ? std::max<std::size_t>(1, AvailableCpus()) : 1;
}

bool RunBubblePasses(std::string_view name, std::int32_t* values, std::size_t n,
                     std::size_t passes, const PassProgress& progress,
                     const Threading& threading) {
  const Kernel* kernel = Find(name);
  if (kernel == nullptr) return false;
  if (n < 2 || passes == 0) return true;  // no pairs: passes compare nothing
  const std::size_t sweeps = (passes + kernel->width - 1) / kernel->width;
  const std::size_t wanted =
      threading.threads != 0 ? threading.threads : DefaultThreads(n);
  std::size_t shown = 0;
  if (wanted > 1 && (threading.stage != 0 ||
                     (threading.threads == 0 && n >= kTeamWeighedFrom))) {
    shown = RunWeighingTheTeam(*kernel, values, n, passes, sweeps, wanted,
                               threading, progress);
  } else {
    shown = RunStage(*kernel, values, n, passes, 0, sweeps, wanted, threading,
                     progress);
  }
  if (progress && shown < passes) progress(passes, passes);
  return true;
}

}  // namespace wb
