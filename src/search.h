// Finding a value in the sorted number table.
#ifndef WB_SEARCH_H_
#define WB_SEARCH_H_

#include <cstdint>

namespace wb {

// Recursive binary search of slots `poczatek` to `koniec` for `szukana`,
// meant for the sorted table. Returns the slot of the first probe that holds it,
// or -1. Bounds outside slots 1 to n are narrowed to them: there are no
// values there to find. With a step listener (steps/steps.h), reports each
// call.
std::int32_t wyszukanie(std::int32_t poczatek, std::int32_t koniec,
                        std::int32_t szukana);

// Reports the end of the search to the step listener, if any: the slot
// wyszukanie returned, the slots holding the same value, and the calls it
// took. The next call of wyszukanie starts a new search.
void ReportSearchResult(std::int32_t position);

}  // namespace wb

#endif  // WB_SEARCH_H_
