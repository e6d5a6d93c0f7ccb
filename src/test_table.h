// The number table as the tests of its routines fill it.
#ifndef WB_TEST_TABLE_H_
#define WB_TEST_TABLE_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "table.h"

namespace wb::test {

inline constexpr std::int32_t kGuard = 0x5a5a5a5a;

// Puts `values` into slots 1..n with guards at slot n+1 and beyond.
inline void Fill(const std::vector<std::int32_t>& values) {
  std::fill(std::begin(Tab), std::end(Tab), kGuard);
  Tab[0] = static_cast<std::int32_t>(values.size());
  std::copy(values.begin(), values.end(), Tab + 1);
}

}  // namespace wb::test

#endif  // WB_TEST_TABLE_H_
