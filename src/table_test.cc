#include "table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "token.h"

namespace wb {
namespace {

// Runs the table's routines on standard streams of its own.
class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    old_in_ = std::cin.rdbuf(&in_);
    old_out_ = std::cout.rdbuf(&out_);
  }
  void TearDown() override {
    std::cin.rdbuf(old_in_);
    std::cout.rdbuf(old_out_);
    ResetProblems();
  }

  // A fresh table and streams, for each case of a table of them.
  void Reset() {
    std::fill(std::begin(Tab), std::end(Tab), 0);
    ResetProblems();
    in_.str("");
    out_.str("");
  }

  // Runs the entry on `input`; returns what it said on standard error.
  std::string Enter(const std::string& input) {
    in_.str(input);
    testing::internal::CaptureStderr();
    wprowadzanie_liczb();
    return testing::internal::GetCapturedStderr();
  }

  std::vector<std::int32_t> Stored() const {
    return {Tab + 1, Tab + 1 + Tab[0]};
  }

  std::stringbuf in_;
  std::stringbuf out_;
  std::streambuf* old_in_ = nullptr;
  std::streambuf* old_out_ = nullptr;
};

TEST_F(TableTest, EntryStoresTypedNumbersUpToTheZero) {
  const struct {
    const char* input;
    std::vector<std::int32_t> stored;
    const char* message;  // on standard error, after the program's name
    std::optional<std::int32_t> next;  // the next number left after entry
  } cases[] = {
      {"0", {}, nullptr, std::nullopt},
      {"4 -2 9 0", {4, -2, 9}, nullptr, std::nullopt},
      {"5\r\n3\r\n8\r\n0\r\n8\r\n", {5, 3, 8}, nullptr, 8},
      {"+7 007 -0 1", {7, 7}, nullptr, 1},
      {"2 2 2 +0 9 10", {2, 2, 2}, nullptr, 9},
      {"-2147483648 2147483647 000",
       {INT32_MIN, INT32_MAX},
       nullptr,
       std::nullopt},
      {"1 abc 2 0",
       {1, 2},
       "pominieto 'abc': to nie jest liczba calkowita od -2147483648 do "
       "2147483647",
       std::nullopt},
      {"1 2147483648 0x10 1.5 5, 12abc - 0 3",
       {1},
       "pominieto '12abc': to nie jest liczba calkowita od -2147483648 do "
       "2147483647",
       3},
      {"", {}, "dane skonczyly sie przed zerem", std::nullopt},
      {"6 5 4", {6, 5, 4}, "dane skonczyly sie przed zerem", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Reset();
    const std::string said = Enter(c.input);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(Tab[c.stored.size() + 1], 0) << "wrote past n";
    if (c.message) {
      EXPECT_NE(
          said.find(std::string("wyszukiwanie_binarne: ") + c.message + "\n"),
          std::string::npos)
          << said;
      EXPECT_TRUE(HadProblems());
    } else {
      EXPECT_EQ(said, "");
      EXPECT_FALSE(HadProblems());
    }
    EXPECT_EQ(ReadNumber(in_), c.next);
    EXPECT_EQ(out_.str(), "") << "entry writes no dialogue";
  }
}

TEST_F(TableTest, EntryFillsTheTableAndDropsWhatDoesNotFit) {
  const struct {
    std::int32_t beyond;  // numbers typed past the capacity
    const char* message;
  } cases[] = {
      {0, ""},
      // Polish takes three forms after a count.
      {1,
       "wyszukiwanie_binarne: tablica miesci 999999 liczb; pominieto 1 "
       "dalsza\n"},
      {3,
       "wyszukiwanie_binarne: tablica miesci 999999 liczb; pominieto 3 "
       "dalsze\n"},
      {5,
       "wyszukiwanie_binarne: tablica miesci 999999 liczb; pominieto 5 "
       "dalszych\n"},
      {12,
       "wyszukiwanie_binarne: tablica miesci 999999 liczb; pominieto 12 "
       "dalszych\n"},
      {14,
       "wyszukiwanie_binarne: tablica miesci 999999 liczb; pominieto 14 "
       "dalszych\n"},
      {22,
       "wyszukiwanie_binarne: tablica miesci 999999 liczb; pominieto 22 "
       "dalsze\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beyond);
    Reset();
    std::string input;
    for (std::int32_t i = 1; i <= kCapacity + c.beyond; ++i) {
      input += std::to_string(i) + '\n';
    }
    input += "0 42";
    EXPECT_EQ(Enter(input), c.message);
    EXPECT_EQ(HadProblems(), c.beyond > 0);
    EXPECT_EQ(Tab[0], kCapacity);
    EXPECT_EQ(Tab[1], 1);
    EXPECT_EQ(Tab[kCapacity], kCapacity);
    EXPECT_EQ(ReadNumber(in_), 42);
  }
}

TEST_F(TableTest, ListingWritesEachValueWithItsSeparator) {
  const struct {
    std::vector<std::int32_t> values;
    const char* listing;
  } cases[] = {
      {{}, ""},
      {{4, -2, 9}, "4, -2, 9, "},
      {{0}, "0, "},
      {{INT32_MIN, INT32_MAX}, "-2147483648, 2147483647, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listing);
    Reset();
    Tab[0] = static_cast<std::int32_t>(c.values.size());
    std::copy(c.values.begin(), c.values.end(), Tab + 1);
    drukowanie_tablicy();
    EXPECT_EQ(out_.str(), c.listing);
  }
}

// The listing is formatted in blocks of 16 KiB, flushed before an entry that
// might not fit: entries of the longest kind that end a byte short of a
// block's end, on it, and a byte past it.
TEST_F(TableTest, ListingKeepsEveryByteAtItsBlocksEdge) {
  constexpr std::size_t kBlock = 16 * 1024;
  constexpr std::size_t kLongest = 13;  // "-2147483648, "
  for (const std::size_t end : {kBlock - 1, kBlock, kBlock + 1}) {
    SCOPED_TRACE(end);
    Reset();
    // Longest entries, one short entry to bring the next to `end`, then
    // longest entries again.
    const std::size_t before = end - kLongest;
    std::vector<std::int32_t> values;
    std::int32_t next = INT32_MIN;
    while (values.size() * kLongest + kLongest + 3 <= before) {
      values.push_back(next++);
    }
    const std::size_t digits = before - values.size() * kLongest - 2;
    values.push_back(std::stoi(std::string(digits, '7')));
    for (int i = 0; i < 4; ++i) values.push_back(next++);
    std::string expected;
    for (std::int32_t v : values) expected += std::to_string(v) + ", ";
    ASSERT_EQ(expected.find("-2147", before), before);

    Tab[0] = static_cast<std::int32_t>(values.size());
    std::copy(values.begin(), values.end(), Tab + 1);
    drukowanie_tablicy();
    EXPECT_TRUE(out_.str() == expected);
  }
}

TEST_F(TableTest, ListingOfAFullTableMatchesPlainFormatting) {
  // Crosses many internal block boundaries at every value width.
  std::ostringstream expected;
  Tab[0] = kCapacity;
  for (std::int32_t i = 1; i <= kCapacity; ++i) {
    Tab[i] = (i % 2 ? -1 : 1) * (i * 2147 % 2147483647);
    expected << Tab[i] << ", ";
  }
  drukowanie_tablicy();
  EXPECT_TRUE(out_.str() == expected.str());
}

}  // namespace
}  // namespace wb
