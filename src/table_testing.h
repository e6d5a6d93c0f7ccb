// For the tests that fill the number table.
#ifndef WB_TABLE_TESTING_H_
#define WB_TABLE_TESTING_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "table.h"

namespace wb::testing {

// What stands beyond slot n, which nothing may read as a value or write.
inline constexpr std::int32_t kGuard = 0x5a5a5a5a;

// Puts `values` into slots 1..n with guards at slot n+1 and beyond.
inline void FillGuarded(const std::vector<std::int32_t>& values) {
  std::fill(std::begin(Tab), std::end(Tab), kGuard);
  Tab[0] = static_cast<std::int32_t>(values.size());
  std::copy(values.begin(), values.end(), Tab + 1);
}

}  // namespace wb::testing

#endif  // WB_TABLE_TESTING_H_
