#include "inversions.h"

#include <algorithm>
#include <utility>

namespace wb {

std::uint64_t CountInversions(std::int32_t* values, std::int32_t* scratch,
                              std::size_t n) {
  // Runs of this size sorted by insertion first, each shift one pair put
  // right: cheaper than the merges' first levels.
  constexpr std::size_t kRun = 32;
  std::uint64_t count = 0;
  for (std::size_t low = 0; low < n; low += kRun) {
    const std::size_t high = std::min(low + kRun, n);
    for (std::size_t i = low + 1; i < high; ++i) {
      const std::int32_t value = values[i];
      std::size_t j = i;
      for (; j > low && values[j - 1] > value; --j) values[j] = values[j - 1];
      values[j] = value;
      count += i - j;
    }
  }
  std::int32_t* from = values;
  std::int32_t* to = scratch;
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * width) {
      const std::size_t middle = std::min(low + width, n);
      const std::size_t high = std::min(low + 2 * width, n);
      std::size_t left = low;
      std::size_t right = middle;
      std::size_t out = low;
      // Without branches, which random values would mispredict half the
      // time. Strictly smaller: equal values are never exchanged.
      while (left < middle && right < high) {
        const bool take_right = from[right] < from[left];
        count += take_right ? middle - left : 0;
        to[out++] = take_right ? from[right] : from[left];
        right += take_right;
        left += !take_right;
      }
      std::copy(from + left, from + middle, to + out);
      std::copy(from + right, from + high, to + out + (middle - left));
    }
    std::swap(from, to);
  }
  if (from != values) std::copy(from, from + n, values);
  return count;
}

// A value with a greater one before it moves one slot left in every pass
// until none is, so the passes that exchange are as many as the most
// greater values any one value has before it. The value that has the most
// has no smaller value after it (that one would have more): only those,
// the minima of what follows them, need counting, and from right to left
// they come in falling order, which a pointer into `sorted` follows.
std::size_t LastExchangePass(const std::int32_t* values,
                             const std::int32_t* sorted, std::size_t n) {
  std::size_t most = 0;
  std::size_t not_greater = n;  // values in `sorted` <= the current one
  std::int32_t least = 0;       // of the values after the current one
  std::size_t least_after = 0;  // how many of them equal `least`
  for (std::size_t i = n; i-- > 0;) {
    const std::int32_t value = values[i];
    if (least_after != 0 && value > least) continue;
    const std::size_t equal_after =
        least_after != 0 && value == least ? least_after : 0;
    while (not_greater > 0 && sorted[not_greater - 1] > value) --not_greater;
    // The values before slot i that are <= value: all such values but this
    // one and its equals after it (nothing after it is smaller).
    const std::size_t greater_before = i + 1 + equal_after - not_greater;
    most = std::max(most, greater_before);
    least = value;
    least_after = equal_after + 1;
  }
  return most;
}

}  // namespace wb
