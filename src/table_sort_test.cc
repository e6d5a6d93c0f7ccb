// The sort's entry, on the program's table.
#include "table_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "table.h"
#include "test_table.h"

namespace wb {
namespace {

using test::Fill;
using test::kGuard;

TEST(BubbleSort, SortsLikeAReferenceAndTouchesNothingElse) {
  // The fixed seed gives the same tables on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int size : {0, 1, 2, 3, 16, 17, 100, 1000}) {
    for (int spread : {3, 1000, 0}) {  // 0: the full 32-bit range
      SCOPED_TRACE(testing::Message()
                   << "size " << size << ", spread " << spread);
      std::vector<std::int32_t> values(static_cast<std::size_t>(size));
      for (auto& v : values) {
        // Spread 3 gives -1 to 1, so larger tables are mostly duplicates; 1000 gives -500 to 499.
        // The remainder is cast before the subtraction to keep it signed.
        v = spread ? static_cast<std::int32_t>(random() %
                                               static_cast<unsigned>(spread)) -
                         spread / 2
                   : static_cast<std::int32_t>(random());
      }
      // The extremes start side by side in the wrong order; a comparison by subtraction would
      // overflow on them.
      if (size >= 3) {
        values[0] = INT32_MAX;
        values[1] = INT32_MIN;
      }
      Fill(values);
      sortowanie_babelkowe();
      std::sort(values.begin(), values.end());
      EXPECT_EQ(Tab[0], size);
      EXPECT_TRUE(std::equal(values.begin(), values.end(), Tab + 1));
      // An exchange reaching past slot n would disturb these guards.
      EXPECT_EQ(Tab[size + 1], kGuard);
      EXPECT_EQ(Tab[size + 2], kGuard);
    }
  }
}

TEST(BubbleSort, HandlesOrderedAndReversedTables) {
  std::vector<std::int32_t> ascending(300);
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    // Distinct values from -150 to 149: ascending needs no exchange, descending the most possible,
    // 300 * 299 / 2 = 44850.
    ascending[i] = static_cast<std::int32_t>(i) - 150;
  }
  std::vector<std::int32_t> descending(ascending.rbegin(), ascending.rend());
  for (const auto& values : {ascending, descending}) {
    Fill(values);
    sortowanie_babelkowe();
    EXPECT_TRUE(std::equal(ascending.begin(), ascending.end(), Tab + 1));
  }
}

}  // namespace
}  // namespace wb
