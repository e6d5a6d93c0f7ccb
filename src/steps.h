// The teaching view (--kroki): lines on standard output that show how the
// bubble sort and the binary search reach their results. Every such line
// starts with kStepLead, and the dialogue's own lines never do, so dropping
// them leaves exactly the dialogue as it is without the view.
#ifndef WB_STEPS_H_
#define WB_STEPS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wb {

inline constexpr std::string_view kStepLead = "| ";

// Tables up to this size are shown after every pass of the sort; a larger
// one would not fit a screen, and gets the summary only.
inline constexpr std::size_t kStepsTableMost = 20;

// Whether the sort and the search show their steps. Off until set, which
// main does once, before anything runs.
void ShowSteps(bool shown);
bool StepsShown();

// The pairs i < j with values[i] > values[j], by merge sort: as many as the
// exchanges the bubble passes make, since each exchange puts exactly one
// such pair right. Leaves values sorted; scratch holds n values.
std::uint64_t CountInversions(std::int32_t* values, std::int32_t* scratch,
                              std::size_t n);

// The sort's lines, each with its lead and line end.
std::string SortStartLine(std::size_t n);
// The table after one pass that exchanged something.
std::string PassLine(std::size_t pass, std::size_t n, std::uint64_t exchanges,
                     const std::int32_t* values);
// Passes first..last, which changed nothing.
std::string QuietPassesLine(std::size_t first, std::size_t last, std::size_t n);
std::string SortSummaryLine(std::size_t n, std::uint64_t exchanges,
                            std::chrono::nanoseconds took);

// The search's lines, written to standard output as the calls of wyszukanie
// go: each call makes at most one more, so the k-th call since the last
// ShowSearchEnd stands at depth k and is indented so. A call that probes
// slot `middle`, which holds `value`:
void ShowSearchProbe(std::int32_t lower, std::int32_t upper,
                     std::int32_t middle, std::int32_t value,
                     std::int32_t sought);
// A call whose range holds nothing.
void ShowSearchEmpty(std::int32_t lower, std::int32_t upper,
                     std::int32_t sought);
// The end of the search in the sorted table: found at `position` (with the
// other slots holding the same value, if any) or absent (-1).
void ShowSearchEnd(std::int32_t position);

// The dialogue less its step lines.
std::string WithoutSteps(std::string_view dialogue);

}  // namespace wb

#endif  // WB_STEPS_H_
