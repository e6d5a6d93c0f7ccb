#include "search.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <utility>

#include "bubble.h"
#include "console.h"
#include "diagnostics.h"
#include "progress.h"
#include "steps.h"
#include "table.h"

namespace wb {
namespace {

using Clock = std::chrono::steady_clock;

// A copy of the table and room to merge it, for counting a large table's
// exchanges: static, so that no allocation can fail, and costing no memory
// until the steps are asked for.
std::int32_t counted[kSlots];
std::int32_t merged[kSlots];

void RunPasses(std::size_t n) {
  Progress progress("sortowanie", StderrIsTerminal(), Progress::Timing{});
  RunBubblePasses(FastestBubbleKernel(), Tab + 1, n, n,
                  [&progress](std::size_t done, std::size_t total) {
                    progress.Update(done, total);
                  });
}

// The passes one at a time, each shown once it has run: a table that fits
// a screen costs nothing to sort this way.
void SortShowingPasses(std::size_t n) {
  std::uint64_t exchanges = 0;
  Clock::duration took{};
  std::size_t quiet_from = 0;  // first of the latest passes without exchanges
  for (std::size_t pass = 1; pass <= n; ++pass) {
    const Clock::time_point start = Clock::now();
    std::uint64_t made = 0;
    for (std::size_t i = 1; i < n; ++i) {
      if (Tab[i] > Tab[i + 1]) {
        std::swap(Tab[i], Tab[i + 1]);
        ++made;
      }
    }
    took += Clock::now() - start;
    exchanges += made;
    if (made == 0) {
      if (quiet_from == 0) quiet_from = pass;
      continue;
    }
    if (quiet_from != 0) std::cout << QuietPassesLine(quiet_from, pass - 1, n);
    quiet_from = 0;
    std::cout << PassLine(pass, n, made, Tab + 1);
  }
  if (quiet_from != 0) std::cout << QuietPassesLine(quiet_from, n, n);
  std::cout << SortSummaryLine(
      n, exchanges, std::chrono::duration_cast<std::chrono::nanoseconds>(took));
}

// The usual sort, with its exchanges counted first on a copy: O(n log n)
// beside the sort's O(n^2), under 1% of a full table's time. Not on a thread
// of its own meanwhile: the sort's threads already take every CPU there is,
// and a thread that took one of them would stall the others, which follow
// it, for as long as the count runs.
void SortCountingExchanges(std::size_t n) {
  std::copy(Tab + 1, Tab + 1 + n, counted);
  const std::uint64_t exchanges = CountInversions(counted, merged, n);
  const Clock::time_point start = Clock::now();
  RunPasses(n);
  const Clock::duration took = Clock::now() - start;
  std::cout << SortSummaryLine(
      n, exchanges, std::chrono::duration_cast<std::chrono::nanoseconds>(took));
}

}  // namespace

void sortowanie_babelkowe() {
  const auto n = static_cast<std::size_t>(std::clamp(Tab[0], 0, kCapacity));
  if (!StepsShown()) {
    RunPasses(n);
    return;
  }
  std::cout << SortStartLine(n);
  if (n <= kStepsTableMost) {
    SortShowingPasses(n);
  } else {
    SortCountingExchanges(n);
  }
}

std::int32_t wyszukanie(std::int32_t lower, std::int32_t upper,
                        std::int32_t sought) {
  // Narrowing keeps every probe inside the table and every bound within
  // 0..kCapacity, so middle - 1 and middle + 1 cannot overflow either.
  lower = std::max(lower, 1);
  upper = std::min(upper, std::clamp(Tab[0], 0, kCapacity));
  if (upper < lower) {
    if (StepsShown()) ShowSearchEmpty(lower, upper, sought);
    return -1;
  }
  const std::int32_t middle = (lower + upper) / 2;
  if (StepsShown()) ShowSearchProbe(lower, upper, middle, Tab[middle], sought);
  if (Tab[middle] == sought) return middle;
  if (Tab[middle] > sought) return wyszukanie(lower, middle - 1, sought);
  return wyszukanie(middle + 1, upper, sought);
}

}  // namespace wb
