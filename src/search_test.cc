#include "search.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <variant>
#include <vector>

#include "steps/steps.h"
#include "steps/test_steps.h"
#include "table.h"
#include "test_table.h"

namespace wb {
namespace {

using test::Fill;
using test::kGuard;

TEST(BinarySearch, FindsTheSlotOfTheFirstProbeThatHoldsTheValue) {
  const struct {
    std::vector<std::int32_t> sorted;
    std::int32_t sought;
    // For {1, 7, 7, 7} the expected 2 is (1 + 4) / 2 rounded down; rounding up would give 3.
    std::int32_t position;
  } cases[] = {
      {{}, 5, -1},
      {{}, 0, -1},
      {{4}, 4, 1},
      {{4}, 5, -1},
      {{3, 5, 8}, 8, 3},
      {{3, 5, 8}, 3, 1},
      {{3, 5, 8}, 5, 2},
      {{3, 5, 8}, 4, -1},
      {{3, 5, 8}, 2, -1},
      {{3, 5, 8}, 9, -1},
      {{3, 5, 8}, 0, -1},
      {{7, 7, 7}, 7, 2},
      {{1, 7, 7, 7}, 7, 2},  // not the leftmost: the first probed
      {{-5, 1, 2}, -5, 1},
      {{INT32_MIN, 1, INT32_MAX}, INT32_MAX, 3},
      {{INT32_MIN, 1, INT32_MAX}, INT32_MIN, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "n " << c.sorted.size() << ", sought " << c.sought);
    Fill(c.sorted);
    // An empty table makes this the range 1 to 0.
    EXPECT_EQ(wyszukanie(1, Tab[0], c.sought), c.position);
  }
}

TEST(BinarySearch, FindsEveryValueOfALargeTableAndNothingBetween) {
  std::vector<std::int32_t> values(100'000);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<std::int32_t>(i) * 2;  // odd values are absent
  }
  Fill(values);
  const std::int32_t n = Tab[0];
  for (std::int32_t slot = 1; slot <= n; ++slot) {
    ASSERT_EQ(wyszukanie(1, n, Tab[slot]), slot);
    // Past the last slot this is 199,999, above every value.
    ASSERT_EQ(wyszukanie(1, n, Tab[slot] + 1), -1);
  }
  // Below the smallest value, 0, which the loop never tries.
  EXPECT_EQ(wyszukanie(1, n, -1), -1);
}

TEST(BinarySearch, NarrowsBoundsToTheStoredValues) {
  Fill({3, 5, 8});
  // Extreme bounds must neither overflow nor read outside slots 1..n (the
  // guards there hold kGuard).
  EXPECT_EQ(wyszukanie(INT32_MIN, INT32_MAX, 8), 3);
  EXPECT_EQ(wyszukanie(INT32_MIN, INT32_MAX, kGuard), -1);
  EXPECT_EQ(wyszukanie(0, 0, 3), -1);  // slot 0 holds the count, not a value
  // Crossed bounds find nothing, though slot 2 holds 5.
  EXPECT_EQ(wyszukanie(2, 1, 5), -1);
  EXPECT_EQ(wyszukanie(INT32_MAX, INT32_MIN, 5), -1);
}

// Counts the search's calls, and stops one that goes past `most`: a search
// whose range stopped narrowing would otherwise never end.
class CallBound : public StepListener {
 public:
  explicit CallBound(std::size_t most) : most_(most) {}
  void On(const StepEvent& event) override {
    if (std::holds_alternative<step::Call>(event) && ++calls_ > most_) {
      throw std::runtime_error("the range stopped narrowing");
    }
  }
  std::size_t calls() const { return calls_; }

 private:
  std::size_t most_;
  std::size_t calls_ = 0;
};

TEST(BinarySearch, HalvesTheRangeAtEveryCall) {
  // At most [log2 n] + 1 middles, and one more call for the empty range an
  // absent value ends in, for every value present and every gap beside one.
  for (const std::int32_t n : {0, 1, 2, 3, 4, 7, 8, 9, 31, 32, 33, 1000}) {
    std::vector<std::int32_t> values(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = 2 * static_cast<std::int32_t>(i);
    }
    Fill(values);
    const std::size_t most =
        n == 0 ? 1 : std::bit_width(static_cast<std::uint32_t>(n)) + 1;
    for (std::int32_t sought = -1; sought <= 2 * n; ++sought) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", sought " << sought);
      CallBound bound(most);
      const test::ListenerSet set(&bound);
      std::int32_t position = 0;
      ASSERT_NO_THROW(position = wyszukanie(1, n, sought));
      EXPECT_EQ(position, sought % 2 == 0 && sought >= 0 && sought < 2 * n
                              ? sought / 2 + 1
                              : -1);
      ReportSearchResult(position);
    }
  }
}

}  // namespace
}  // namespace wb
