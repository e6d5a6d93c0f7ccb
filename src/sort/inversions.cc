#include "sort/inversions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace wb {
namespace {

// A value as the merge keys it: its order in the high half and its lag so
// far in the low, which no carry leaves (a lag stays below n < 2^32).
std::uint64_t Keyed(std::int32_t value) {
  return std::uint64_t{static_cast<std::uint32_t>(value) ^ 0x8000'0000u}
         << 32;
}
std::uint32_t Order(std::uint64_t key) {
  return static_cast<std::uint32_t>(key >> 32);
}
std::uint32_t Lag(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

// The values in order, each with its lag, in `keyed` or `scratch`: the one
// returned.
const std::uint64_t* SortCountingLags(const std::int32_t* values,
                                      std::size_t n, std::uint64_t* keyed,
                                      std::uint64_t* scratch) {
  // Runs of this size sorted by insertion first, each value's lag growing
  // by the greater ones it passes: cheaper than the merges' first levels.
  constexpr std::size_t kRun = 32;
  for (std::size_t low = 0; low < n; low += kRun) {
    const std::size_t high = std::min(low + kRun, n);
    for (std::size_t i = low; i < high; ++i) {
      const std::uint64_t key = Keyed(values[i]);
      std::size_t j = i;
      for (; j > low && Order(keyed[j - 1]) > Order(key); --j) {
        keyed[j] = keyed[j - 1];
      }
      keyed[j] = key + (i - j);
    }
  }
  std::uint64_t* from = keyed;
  std::uint64_t* to = scratch;
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * width) {
      const std::size_t middle = std::min(low + width, n);
      const std::size_t high = std::min(low + 2 * width, n);
      std::size_t left = low;
      std::size_t right = middle;
      std::size_t out = low;
      // Without branches, which random values would mispredict half the
      // time. Strictly smaller: equal values are never exchanged. A value
      // from the right passes every value left on the left.
      while (left < middle && right < high) {
        const bool take_right = Order(from[right]) < Order(from[left]);
        to[out++] = take_right ? from[right] + (middle - left) : from[left];
        right += take_right;
        left += !take_right;
      }
      std::copy(from + left, from + middle, to + out);
      std::copy(from + right, from + high, to + out + (middle - left));
    }
    std::swap(from, to);
  }
  return from;
}

}  // namespace

ExchangeProfile ProfileExchanges(const std::int32_t* values, std::size_t n,
                                 std::uint64_t* keyed, std::uint64_t* scratch,
                                 std::span<PassGroup, kPassGroupsMost> groups) {
  ExchangeProfile profile;
  if (n == 0) return profile;
  const std::uint64_t* const lagged =
      SortCountingLags(values, n, keyed, scratch);
  std::uint32_t most = 0;
  for (std::size_t i = 0; i < n; ++i) {
    profile.exchanges += Lag(lagged[i]);
    most = std::max(most, Lag(lagged[i]));
  }
  const std::uint64_t q = most;
  profile.last_exchange_pass = most;

  // Group g holds passes g*q/m + 1 .. (g+1)*q/m; a lag's group is the one
  // holding the pass it reaches last. Per group: the lags that end in it,
  // and their sum.
  const std::size_t m = std::min<std::size_t>(most, kPassGroupsMost - 1);
  const auto first = [q, m](std::size_t g) { return g * q / m + 1; };
  std::array<std::uint64_t, kPassGroupsMost> ending{};
  std::array<std::uint64_t, kPassGroupsMost> summed{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t lag = Lag(lagged[i]);
    if (lag == 0) continue;
    const auto g = static_cast<std::size_t>((lag * m - 1) / q);
    ++ending[g];
    summed[g] += lag;
  }
  // A lag that ends in a group reaches its passes from the first up to the
  // lag; one that ends beyond it runs through all of it.
  std::uint64_t beyond = 0;
  for (std::size_t g = m; g-- > 0;) {
    const std::uint64_t from = first(g);
    const std::uint64_t to = first(g + 1) - 1;
    groups[g] = {static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                 beyond * (to - from + 1) + summed[g] - ending[g] * (from - 1)};
    beyond += ending[g];
  }
  profile.groups = m;
  if (q < n) groups[profile.groups++] = {static_cast<std::size_t>(q + 1), n, 0};
  return profile;
}

}  // namespace wb
