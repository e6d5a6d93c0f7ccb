// Which of a processor's variants of one instruction set sorts fastest
// here: no feature flag tells, so they race.
#ifndef WB_SORT_RACE_H_
#define WB_SORT_RACE_H_

#include <chrono>
#include <vector>

#include "sort/registry.h"

namespace wb::kernels {

// Of the variants of the widest instruction set this processor has, the one
// that runs a pass in least time on a short trial; the only one, untried,
// where there is one.
const Kernel& Race();

// Of variants timed so (each one's least time for a sweep of its full
// width), the one that runs a pass in least time; the first of equals.
const Kernel& FastestOf(
    const std::vector<const Kernel*>& variants,
    const std::vector<std::chrono::duration<double>>& sweeps);

}  // namespace wb::kernels

#endif  // WB_SORT_RACE_H_
