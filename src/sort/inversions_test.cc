#include "inversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace wb {
namespace {

struct Passes {
  std::uint64_t exchanges = 0;
  std::size_t last_exchange_pass = 0;
};

// n plain bubble passes, as written.
Passes PlainPasses(std::vector<std::int32_t> values) {
  Passes passes;
  for (std::size_t pass = 1; pass <= values.size(); ++pass) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      if (values[i] > values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        ++passes.exchanges;
        passes.last_exchange_pass = pass;
      }
    }
  }
  return passes;
}

TEST(Inversions, AreTheExchangesAndPassesThatThePlainPassesMake) {
  std::mt19937 random(2024);
  // Around the count's runs of 32 values, with few distinct values, many,
  // and the whole 32-bit range.
  for (std::size_t size : {0u, 1u, 2u, 3u, 20u, 21u, 32u, 33u, 257u, 1000u}) {
    for (int spread : {2, 1000, 0}) {            // 0: the full 32-bit range
      for (int shape = 0; shape < 3; ++shape) {  // random, ordered, reversed
        SCOPED_TRACE(::testing::Message() << "size " << size << ", spread "
                                          << spread << ", shape " << shape);
        std::vector<std::int32_t> values(size);
        for (auto& v : values) {
          v = spread ? static_cast<std::int32_t>(
                           random() % static_cast<unsigned>(spread)) -
                           spread / 2
                     : static_cast<std::int32_t>(random());
        }
        if (size >= 4) {
          values[0] = INT32_MAX;
          values[1] = INT32_MIN;
          values[size - 1] = INT32_MIN;
          values[size / 2] = INT32_MAX;
        }
        if (shape == 1) std::sort(values.begin(), values.end());
        if (shape == 2) std::sort(values.rbegin(), values.rend());
        const Passes expected = PlainPasses(values);

        std::vector<std::int32_t> sorted = values;
        std::vector<std::int32_t> scratch(size);
        EXPECT_EQ(CountInversions(sorted.data(), scratch.data(), size),
                  expected.exchanges);
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
        EXPECT_EQ(LastExchangePass(values.data(), sorted.data(), size),
                  expected.last_exchange_pass);
      }
    }
  }
}

TEST(Inversions, LastExchangePassOfSmallShapes) {
  const struct {
    std::vector<std::int32_t> values;
    std::size_t last_exchange_pass;
  } cases[] = {
      {{}, 0},
      {{7}, 0},
      {{1, 2, 2, 3}, 0},
      {{2, 1}, 1},
      {{2, 2, 1}, 2},        // equal values wait behind each other
      {{1, 9, 9, 9, 0}, 4},  // the smallest walks left one slot a pass
      {{9, 1, 2, 3}, 1},     // the largest is carried right in one
      {{3, 3, 1, 1}, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> sorted = c.values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(LastExchangePass(c.values.data(), sorted.data(), c.values.size()),
              c.last_exchange_pass)
        << ::testing::PrintToString(c.values);
  }
}

}  // namespace
}  // namespace wb
