// What the bubble passes will do to a table, found without running them:
// for the teaching view of a table too large to show pass by pass.
#ifndef WB_SORT_INVERSIONS_H_
#define WB_SORT_INVERSIONS_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace wb {

// Passes first..last, counted from 1, and the exchanges they make together.
struct PassGroup {
  std::size_t first;
  std::size_t last;
  std::uint64_t exchanges;
};

// Groups of passes the profile below can fill: one for each pass up to the
// last that exchanges, while there are so few, and one for the rest.
inline constexpr std::size_t kPassGroupsMost = 1024;

struct ExchangeProfile {
  std::uint64_t exchanges = 0;         // in all passes
  std::size_t last_exchange_pass = 0;  // 0 when none exchanges
  std::size_t groups = 0;              // filled, covering passes 1..n
};

// A value with k greater values before it (its lag) moves one slot left in
// each of passes 1..k and in no other, so that pass p makes as many
// exchanges as there are values of lag p or more, and the exchanges in all
// are the pairs in the wrong order. The lags come from a merge sort:
// `keyed` and `scratch` hold n entries each. `groups` holds
// kPassGroupsMost: passes 1 to the last that exchanges in at most
// kPassGroupsMost - 1 groups of nearly equal size, then one of the passes
// that exchange nothing.
ExchangeProfile ProfileExchanges(const std::int32_t* values, std::size_t n,
                                 std::uint64_t* keyed, std::uint64_t* scratch,
                                 std::span<PassGroup, kPassGroupsMost> groups);

}  // namespace wb

#endif  // WB_SORT_INVERSIONS_H_
