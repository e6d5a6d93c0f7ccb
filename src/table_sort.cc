#include "table_sort.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "progress.h"
#include "sort/bubble.h"
#include "sort/inversions.h"
#include "steps/steps.h"
#include "table.h"

namespace wb {
namespace {

using Clock = std::chrono::steady_clock;

// The table keyed for the count of its exchanges, and room to merge it:
// static, so that no allocation can fail, and costing no memory until the
// steps are asked for.
std::uint64_t keyed[kSlots];
std::uint64_t merged[kSlots];
PassGroup pass_groups[kPassGroupsMost];
// A sort shorter than this is timed as the least of a few runs on the same
// numbers, so that the same input shows about the same time: one run of a
// few milliseconds varies threefold with the machine's other work.
// Only tables up to kShortSortMost can be that short (this many take about
// 0.1 s or more natively), so the copies take 512 KiB, not two full tables:
// in the browser the table, the count's keys and every thread's stack share
// 64 MiB.
constexpr std::chrono::milliseconds kShortSort{100};
constexpr int kShortSortRuns = 5;
constexpr std::size_t kShortSortMost = 65'536;
std::int32_t unsorted[kShortSortMost];
std::int32_t rerun[kShortSortMost];

void RunPasses(std::string_view kernel, std::int32_t* values, std::size_t n,
               Progress& progress) {
  RunBubblePasses(kernel, values, n, n,
                  [&progress](std::size_t done, std::size_t total) {
                    progress.Update(done, total);
                  });
}

Progress SortProgress() {
  return Progress("sortowanie", StderrIsTerminal(), Progress::Timing{});
}

// The kernel is chosen first, and the progress line set up: the kernels'
// one-off race and the terminal's questions are no part of the sort.
std::chrono::nanoseconds TimedPasses(std::string_view kernel,
                                     std::int32_t* values, std::size_t n) {
  // Nor is the kernel's first run, where a browser compiles its code and a
  // native program faults its pages in: a short one goes first.
  std::int32_t warm[64];
  for (std::size_t i = 0; i < std::size(warm); ++i) {
    warm[i] = -static_cast<std::int32_t>(i);
  }
  Progress progress = SortProgress();
  RunPasses(kernel, warm, std::size(warm), progress);
  const Clock::time_point start = Clock::now();
  RunPasses(kernel, values, n, progress);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() -
                                                              start);
}

// Sorts `values` and times it; a short sort again, on copies of the same
// numbers, keeping the least time.
std::chrono::nanoseconds LeastTimedPasses(std::string_view kernel,
                                          std::int32_t* values, std::size_t n) {
  const bool again = n <= kShortSortMost;
  if (again) std::copy(values, values + n, unsorted);
  std::chrono::nanoseconds took = TimedPasses(kernel, values, n);
  for (int run = 1; again && run < kShortSortRuns && took < kShortSort;
       ++run) {
    std::copy(unsorted, unsorted + n, rerun);
    took = std::min(took, TimedPasses(kernel, rerun, n));
  }
  return took;
}

// Every pass and every comparison reported as it is made. The time is that
// of the same sort every size gets, run on a copy before: a table this
// small costs nothing to sort twice.
void SortShowingPasses(std::size_t n, StepListener& steps) {
  std::int32_t* const values = Tab + 1;
  steps.On(step::Sort{n, values});
  const std::string_view kernel = FastestKernel();
  std::int32_t copy[kStepsTableMost];
  std::copy(values, values + n, copy);
  const std::chrono::nanoseconds took = LeastTimedPasses(kernel, copy, n);
  std::uint64_t exchanges = 0;
  std::size_t last_exchange_pass = 0;
  // The page shows these loops, with their names, as the program's code
  // (web/site/steps/listing.js); its test holds them to these lines.
  for (std::size_t przebieg = 1; przebieg <= n; ++przebieg) {
    steps.On(step::Pass{przebieg, n, values});
    std::uint64_t made = 0;
    std::size_t last_left = 0;
    std::uint32_t moved = 0;  // bit i - 1 for slot i
    // A bit for each slot of a table shown pass by pass: beyond 32 slots
    // the last would be lost, and beyond 33 the shift below is undefined.
    static_assert(
        kStepsTableMost <= std::numeric_limits<decltype(moved)>::digits,
        "kStepsTableMost is more slots than the moved mask has bits");
    for (std::size_t j = 1; j < n; ++j) {
      const std::int32_t left = Tab[j];
      const std::int32_t right = Tab[j + 1];
      if (Tab[j] > Tab[j + 1]) {
        std::swap(Tab[j], Tab[j + 1]);
        ++made;
        last_left = j;
        moved |= 3u << (j - 1);
      }
      steps.On(
          step::Compare{przebieg, j, left, right, left > right, n, values});
    }
    exchanges += made;
    if (made != 0) last_exchange_pass = przebieg;
    steps.On(step::PassEnd{przebieg, made, made != 0 ? last_left + 1 : 1, n,
                           values, moved});
  }
  steps.On(step::SortEnd{n, exchanges, last_exchange_pass, took, ClockTick(),
                         kernel});
}

// The usual sort, with its exchanges counted first, pass by pass in groups:
// O(n log n) beside the sort's O(n^2), under 1% of a full
// table's time. Not on a thread of its own meanwhile: the sort's threads
// already take every CPU there is, and a thread that took one of them would
// stall the others, which follow it, for as long as the count runs.
void SortCountingExchanges(std::size_t n, StepListener& steps) {
  std::int32_t* const values = Tab + 1;
  steps.On(step::Sort{n, values});
  steps.On(step::Sketch{false, n, values});
  const ExchangeProfile profile =
      ProfileExchanges(values, n, keyed, merged, pass_groups);
  steps.On(step::PassExchanges{
      std::span<const PassGroup>(pass_groups, profile.groups)});
  const std::string_view kernel = FastestKernel();
  const std::chrono::nanoseconds took = LeastTimedPasses(kernel, values, n);
  steps.On(step::Sketch{true, n, values});
  steps.On(step::SortEnd{n, profile.exchanges, profile.last_exchange_pass,
                         took, ClockTick(), kernel});
}

}  // namespace

void sortowanie_babelkowe() {
  const auto n = static_cast<std::size_t>(std::clamp(Tab[0], 0, kCapacity));
  StepListener* const steps = CurrentStepListener();
  if (steps == nullptr) {
    Progress progress = SortProgress();
    RunPasses(FastestKernel(), Tab + 1, n, progress);
    return;
  }
  KeepAsEntered();
  if (n <= kStepsTableMost) {
    SortShowingPasses(n, *steps);
  } else {
    SortCountingExchanges(n, *steps);
  }
}

}  // namespace wb
