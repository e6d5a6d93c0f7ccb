#include "sort/inversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace wb {
namespace {

// The exchanges of each of n plain bubble passes, as written.
std::vector<std::uint64_t> PlainPasses(std::vector<std::int32_t> values) {
  std::vector<std::uint64_t> by_pass(values.size());
  for (auto& made : by_pass) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      if (values[i] > values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        ++made;
      }
    }
  }
  return by_pass;
}

struct Profiled {
  ExchangeProfile profile;
  std::vector<PassGroup> groups;
};

Profiled Profile(const std::vector<std::int32_t>& values) {
  std::vector<std::uint64_t> keyed(values.size());
  std::vector<std::uint64_t> scratch(values.size());
  std::array<PassGroup, kPassGroupsMost> groups{};
  Profiled p;
  p.profile = ProfileExchanges(values.data(), values.size(), keyed.data(),
                               scratch.data(), groups);
  p.groups.assign(groups.begin(), groups.begin() + p.profile.groups);
  return p;
}

TEST(Inversions, AreTheExchangesAndPassesThatThePlainPassesMake) {
  std::mt19937 random(2024);
  // Around the count's runs of 32 values, and past one group a pass, with
  // few distinct values, many, and the whole 32-bit range.
  for (std::size_t size :
       {0u, 1u, 2u, 3u, 20u, 21u, 32u, 33u, 257u, 1000u, 2500u}) {
    for (int spread : {2, 1000, 0}) {            // 0: the full 32-bit range
      for (int shape = 0; shape < 3; ++shape) {  // random, ordered, reversed
        SCOPED_TRACE(testing::Message() << "size " << size << ", spread "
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
        const std::vector<std::uint64_t> by_pass = PlainPasses(values);
        const Profiled p = Profile(values);

        std::uint64_t exchanges = 0;
        std::size_t last_exchange_pass = 0;
        for (std::size_t pass = 1; pass <= size; ++pass) {
          exchanges += by_pass[pass - 1];
          if (by_pass[pass - 1] != 0) last_exchange_pass = pass;
        }
        EXPECT_EQ(p.profile.exchanges, exchanges);
        EXPECT_EQ(p.profile.last_exchange_pass, last_exchange_pass);
        // The groups cover the passes in order, each with the exchanges of
        // its passes; one a pass while they fit, and none of them empty.
        const bool one_a_pass = last_exchange_pass < kPassGroupsMost;
        std::size_t next = 1;
        for (const PassGroup& g : p.groups) {
          ASSERT_EQ(g.first, next);
          ASSERT_GE(g.last, g.first);
          std::uint64_t made = 0;
          for (std::size_t pass = g.first; pass <= g.last; ++pass) {
            made += by_pass[pass - 1];
          }
          EXPECT_EQ(g.exchanges, made) << "passes " << g.first << "-" << g.last;
          if (g.last <= last_exchange_pass && one_a_pass) {
            EXPECT_EQ(g.first, g.last);
          }
          next = g.last + 1;
        }
        EXPECT_EQ(next, size + 1);
      }
    }
  }
}

TEST(Inversions, ExchangesByPassOfSmallShapes) {
  const struct {
    std::vector<std::int32_t> values;
    std::vector<std::uint64_t> by_pass;  // up to the last that exchanges
  } cases[] = {
      {{}, {}},
      {{7}, {}},
      {{1, 2, 2, 3}, {}},
      {{2, 1}, {1}},
      {{2, 2, 1}, {1, 1}},              // equal values wait behind each other
      {{1, 9, 9, 9, 0}, {1, 1, 1, 1}},  // the smallest walks left a slot a pass
      {{9, 1, 2, 3}, {3}},              // the largest is carried right in one
      {{3, 3, 1, 1}, {2, 2}},
      {{4, 3, 2, 1}, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    const Profiled p = Profile(c.values);
    EXPECT_EQ(p.profile.last_exchange_pass, c.by_pass.size());
    std::vector<std::uint64_t> by_pass;
    for (const PassGroup& g : p.groups) {
      if (g.exchanges != 0) {
        ASSERT_EQ(g.first, g.last);
        by_pass.push_back(g.exchanges);
      }
    }
    EXPECT_EQ(by_pass, c.by_pass);
  }
}

}  // namespace
}  // namespace wb
