// Which of a processor's kernels of one instruction set, the race's
// entrants (registry.h), sorts fastest here: no feature flag tells, so they
// race.
#ifndef WB_SORT_RACE_H_
#define WB_SORT_RACE_H_

#include <chrono>
#include <vector>

#include "sort/registry.h"

namespace wb::kernels {

// Of this processor's entrants, the one that runs a pass in least time on a
// short trial; the only one, untried, where there is one.
Kernel Race();

// Of entrants timed so (each one's least time for a sweep of its full
// width), the one that runs a pass in least time; the first of equals.
const Kernel& FastestOf(
    const std::vector<Kernel>& entrants,
    const std::vector<std::chrono::duration<double>>& sweeps);

}  // namespace wb::kernels

#endif  // WB_SORT_RACE_H_
