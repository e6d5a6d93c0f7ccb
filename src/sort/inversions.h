// What the bubble passes will do to a table, found without running them:
// for the teaching view of a table too large to show pass by pass.
#ifndef WB_SORT_INVERSIONS_H_
#define WB_SORT_INVERSIONS_H_

#include <cstddef>
#include <cstdint>

namespace wb {

// The pairs i < j with values[i] > values[j], by merge sort: as many as the
// exchanges the bubble passes make, since each exchange puts exactly one
// such pair right. Leaves values sorted; scratch holds n values.
std::uint64_t CountInversions(std::int32_t* values, std::int32_t* scratch,
                              std::size_t n);

// The last pass of the bubble sort that exchanges anything (0 when none
// does), for `values` as they stand before the sort and `sorted`, the same
// values in order. In O(n), with no memory of its own.
std::size_t LastExchangePass(const std::int32_t* values,
                             const std::int32_t* sorted, std::size_t n);

}  // namespace wb

#endif  // WB_SORT_INVERSIONS_H_
