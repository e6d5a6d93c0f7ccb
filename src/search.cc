#include "search.h"

#include <algorithm>
#include <cstddef>

#include "steps/steps.h"
#include "table.h"

namespace wb {
namespace {

// Since the last result reported: each call makes at most one more, so the
// k-th call stands at depth k.
std::size_t calls = 0;
std::size_t probes = 0;
std::int32_t sought_last = 0;  // by the last call

std::size_t Count() {
  return static_cast<std::size_t>(std::clamp(Tab[0], 0, kCapacity));
}

}  // namespace

std::int32_t wyszukanie(std::int32_t lower, std::int32_t upper,
                        std::int32_t sought) {
  // Narrowing keeps every probe inside the table and every bound within
  // 0..kCapacity, so middle - 1 and middle + 1 cannot overflow either.
  lower = std::max(lower, 1);
  upper = std::min(upper, std::clamp(Tab[0], 0, kCapacity));
  StepListener* const steps = CurrentStepListener();
  sought_last = sought;
  if (upper < lower) {
    if (steps != nullptr) {
      steps->On(step::Call{++calls, lower, upper, sought, true, 0, 0, Count(),
                           Tab + 1});
    }
    return -1;
  }
  const std::int32_t middle = (lower + upper) / 2;
  if (steps != nullptr) {
    ++probes;
    steps->On(step::Call{++calls, lower, upper, sought, false, middle,
                         Tab[middle], Count(), Tab + 1});
  }
  if (Tab[middle] == sought) return middle;
  if (Tab[middle] > sought) return wyszukanie(lower, middle - 1, sought);
  return wyszukanie(middle + 1, upper, sought);
}

void ReportSearchResult(std::int32_t position) {
  StepListener* const steps = CurrentStepListener();
  const std::size_t n = Count();
  if (steps != nullptr) {
    std::int32_t from = -1;
    std::int32_t to = -1;
    if (position >= 1 && static_cast<std::size_t>(position) <= n) {
      // Where equal values stand beside it, the answer is whichever of them
      // a middle hit first, not the first of them.
      const std::int32_t* const first_slot = Tab + 1;
      const auto [first, last] =
          std::equal_range(first_slot, first_slot + n, Tab[position]);
      from = static_cast<std::int32_t>(first - first_slot + 1);
      to = static_cast<std::int32_t>(last - first_slot);
    }
    const std::int32_t* const begin = Tab + 1;
    const auto insert_at = static_cast<std::int32_t>(
        std::lower_bound(begin, begin + n, sought_last) - begin + 1);
    steps->On(step::Result{position, from, to, calls, probes, sought_last,
                           position >= 1 ? position : insert_at, n, begin});
  }
  calls = 0;
  probes = 0;
}

}  // namespace wb
