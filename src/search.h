// Ordering the number table and finding a value in it.
#ifndef WB_SEARCH_H_
#define WB_SEARCH_H_

#include <cstdint>

namespace wb {

// Bubble sort of slots 1 to n, ascending: n passes, each over every
// neighbouring pair, exchanging when the left value is strictly greater.
// With the steps shown (steps.h), writes them: a small table after each
// pass, and for every size the passes, comparisons, exchanges and time.
void sortowanie_babelkowe();

// Recursive binary search of slots `lower` to `upper` for `sought`, meant
// for the sorted table. Returns the slot of the first probe that holds it,
// or -1. Bounds outside slots 1 to n are narrowed to them: there are no
// values there to find. With the steps shown, writes each call's probe.
std::int32_t wyszukanie(std::int32_t lower, std::int32_t upper,
                        std::int32_t sought);

}  // namespace wb

#endif  // WB_SEARCH_H_
