#include "search.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

#include "bubble.h"
#include "console.h"
#include "diagnostics.h"
#include "steps.h"
#include "table.h"

namespace wb {
namespace {

using Clock = std::chrono::steady_clock;

// A copy of the table and room to merge it, for counting the exchanges
// beside a large sort: static, so that no allocation can fail, and costing
// no memory until the view is asked for.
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

// The usual sort, with its exchanges counted on a copy meanwhile, on a
// thread of its own: O(n log n) beside the sort's O(n^2).
void SortCountingExchanges(std::size_t n) {
  std::copy(Tab + 1, Tab + 1 + n, counted);
  std::uint64_t exchanges = 0;
  std::thread counter;
  try {
    counter = std::thread(
        [n, &exchanges] { exchanges = CountInversions(counted, merged, n); });
  } catch (const std::system_error&) {
    // No thread to be had: count first, which costs little beside the sort.
    exchanges = CountInversions(counted, merged, n);
  }
  // Joined however the sort ends: a thread left running would end the
  // program.
  struct Joined {
    std::thread& thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } joined{counter};
  const Clock::time_point start = Clock::now();
  RunPasses(n);
  const Clock::duration took = Clock::now() - start;
  if (counter.joinable()) counter.join();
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
