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

// The page shows this routine's lines, with their names, as the program's
// code (web/site/steps/listing.js); its test holds them to these.
std::int32_t wyszukanie(std::int32_t poczatek, std::int32_t koniec,
                        std::int32_t szukana) {
  // Narrowing keeps every probe inside the table and every bound within
  // 0..kCapacity, so srodek - 1 and srodek + 1 cannot overflow either.
  poczatek = std::max(poczatek, 1);
  koniec = std::min(koniec, std::clamp(Tab[0], 0, kCapacity));
  StepListener* const steps = CurrentStepListener();
  sought_last = szukana;
  if (koniec < poczatek) {
    if (steps != nullptr) {
      steps->On(step::Call{++calls, poczatek, koniec, szukana, true, 0, 0,
                           Count(), Tab + 1});
    }
    return -1;
  }
  const std::int32_t srodek = (poczatek + koniec) / 2;
  if (steps != nullptr) {
    ++probes;
    steps->On(step::Call{++calls, poczatek, koniec, szukana, false, srodek,
                         Tab[srodek], Count(), Tab + 1});
  }
  if (Tab[srodek] == szukana) return srodek;
  if (Tab[srodek] > szukana) return wyszukanie(poczatek, srodek - 1, szukana);
  return wyszukanie(srodek + 1, koniec, szukana);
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
                           position >= 1 ? position : insert_at,
                           LinearChecks(sought_last), n, begin});
  }
  calls = 0;
  probes = 0;
}

}  // namespace wb
