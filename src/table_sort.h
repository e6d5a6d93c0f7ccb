// The program's sort of the number table: the kernels of sort/ run on Tab,
// with the progress line and, for --kroki, the steps.
#ifndef WB_TABLE_SORT_H_
#define WB_TABLE_SORT_H_

namespace wb {

// Bubble sort of slots 1 to n, ascending: n passes, each over every
// neighbouring pair, exchanging when the left value is strictly greater.
// With a step listener (steps/steps.h), reports what it does: up to
// kStepsTableMost values every pass and every comparison, for more a sketch
// of the table before and after and the totals, counted beside the sort.
void sortowanie_babelkowe();

}  // namespace wb

#endif  // WB_TABLE_SORT_H_
