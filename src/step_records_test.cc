// The steps' JSON records: against a model of the passes and the calls,
// and as lines of plain JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "steps.h"
#include "test_step_runs.h"

namespace wb {
namespace {

using test::Caught;
using test::RandomValues;
using test::SetTable;
using test::SortAndSearch;
using test::TextOf;

// Commas go before every element but the first, so an empty table gives "[]" and the text compares
// directly with the records' own arrays.
std::string List(const std::vector<std::int32_t>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ",";
    text += std::to_string(values[i]);
  }
  return text + "]";
}

// The records a model of the sort and the search expects, each up to its
// text (the summary up to its time): the passes pair by pair as written,
// the search call by call.
std::vector<std::string> ModelRecords(std::vector<std::int32_t> values,
                                      std::int32_t sought) {
  // `values` is the model's own copy: the passes below sort it in place, while the caller keeps
  // the unsorted table for its trace message.
  std::vector<std::string> expected;
  const std::size_t n = values.size();
  const auto number = [](auto v) { return std::to_string(v); };
  std::string sort = "{\"e\":\"sort\",\"n\":" + number(n);
  // Up to 20 values are listed in full. Larger tables get the two sketches and the grouped pass
  // counts instead, so the limit of 20 has to agree in all the branches below.
  if (n <= 20) sort += ",\"values\":" + List(values);
  expected.push_back(sort);
  // Captures `values` by reference, so the same lambda describes the unsorted table when called
  // before the passes and the sorted one after them.
  const auto sketch = [&](const std::string& phase) {
    // With no more buckets than values, no bucket is empty and dereferencing the minimum and
    // maximum is valid. For n = 2500 there are 1024 buckets, the first three taking indices 0-1,
    // 2-3 and 4-6; for n = 25 each bucket holds one value, its own minimum and maximum.
    const std::size_t buckets = std::min<std::size_t>(n, 1024);
    std::string text =
        "{\"e\":\"sketch\",\"phase\":\"" + phase + "\",\"buckets\":[";
    for (std::size_t b = 0; b < buckets; ++b) {
      // Positions floor(b*n/B)+1 .. floor((b+1)*n/B), counted from 1.
      const auto first =
          values.begin() + static_cast<std::ptrdiff_t>(b * n / buckets);
      const auto last =
          values.begin() + static_cast<std::ptrdiff_t>((b + 1) * n / buckets);
      if (b > 0) text += ",";
      text += '[';
      text += number(*std::min_element(first, last));
      text += ',';
      text += number(*std::max_element(first, last));
      text += ']';
    }
    expected.push_back(text + "]");
  };
  if (n > 20) sketch("before");
  // An index rather than an iterator, since later push_backs may reallocate the vector. The pass
  // groups go in here once the passes have run, as their sums are not known earlier.
  const std::size_t before_sort = expected.size();
  std::uint64_t exchanges = 0;
  std::size_t last_exchange_pass = 0;
  std::vector<std::uint64_t> by_pass;
  // All n passes run over all n - 1 pairs, with no early end once the table is sorted; the
  // comparison count n * (n - 1) in the sort's last record rests on this.
  for (std::size_t pass = 1; pass <= n; ++pass) {
    const std::string p = number(pass);
    if (n <= 20) expected.push_back("{\"e\":\"pass\",\"pass\":" + p);
    std::uint64_t made = 0;
    // Stays 1 when a pass exchanges nothing, as the whole table is then in order. Otherwise it
    // ends as the right-hand position of the last exchange: {3,1,2} exchanges at i = 1 and i = 2,
    // giving 3, and the next pass gives 1.
    std::size_t sorted_from = 1;
    for (std::size_t i = 1; i < n; ++i) {
      // Both values are copied before the exchange, because the record reports the pair as it was
      // compared.
      const std::int32_t a = values[i - 1];
      const std::int32_t b = values[i];
      if (n <= 20) {
        expected.push_back("{\"e\":\"compare\",\"pass\":" + p +
                           ",\"i\":" + number(i) + ",\"left\":" + number(a) +
                           ",\"right\":" + number(b) +
                           ",\"exchanged\":" + (a > b ? "true" : "false"));
      }
      // Strictly greater: equal neighbours stay put and count as no exchange.
      if (a > b) {
        std::swap(values[i - 1], values[i]);
        ++made;
        sorted_from = i + 1;
        last_exchange_pass = pass;
      }
    }
    exchanges += made;
    by_pass.push_back(made);
    if (n <= 20) {
      expected.push_back("{\"e\":\"passEnd\",\"pass\":" + p +
                         ",\"exchanges\":" + number(made) + ",\"sortedFrom\":" +
                         number(sorted_from) + ",\"values\":" + List(values));
    }
  }
  if (n > 20) {
    // Passes 1..q in at most 1023 groups of nearly equal size, then the
    // passes that exchange nothing.
    const std::size_t q = last_exchange_pass;
    // A table already in order has q = 0, hence m = 0: the loop over groups does not run, nothing
    // is divided by zero, and the one group is 1..n.
    const std::size_t m = std::min<std::size_t>(q, 1023);
    std::string groups;
    const auto group = [&](std::size_t first, std::size_t last) {
      std::uint64_t made = 0;
      for (std::size_t pass = first; pass <= last; ++pass) {
        // Passes count from 1, `by_pass` from 0.
        made += by_pass[pass - 1];
      }
      groups += (groups.empty() ? "[" : ",[") + number(first) + "," +
                number(last) + "," + number(made) + "]";
    };
    for (std::size_t g = 0; g < m; ++g) {
      // The groups join without gaps, as each starts one past the previous end. With q = 2400 and
      // m = 1023 the first three are passes 1-2, 3-4 and 5-7.
      group(g * q / m + 1, (g + 1) * q / m);
    }
    if (q < n) group(q + 1, n);
    expected.insert(
        expected.begin() + static_cast<std::ptrdiff_t>(before_sort),
        "{\"e\":\"passExchanges\",\"groups\":[" + groups + "]");
    sketch("after");
  }
  expected.push_back(
      "{\"e\":\"sortEnd\",\"n\":" + number(n) + ",\"passes\":" + number(n) +
      ",\"comparisons\":" + number(n * (n > 0 ? n - 1 : 0)) +
      ",\"exchanges\":" + number(exchanges) +
      ",\"lastExchangePass\":" + number(last_exchange_pass) + ",\"ns\":");

  // Signed bounds, counted from 1: an empty table starts with lower 1 and upper 0, and `upper`
  // also reaches 0 when the sought value is below the first one.
  std::int64_t lower = 1;
  std::int64_t upper = static_cast<std::int64_t>(n);
  std::int64_t position = -1;
  // Only the breaks end this loop. Each call that misses drops at least the middle from the range,
  // so it ends in a hit or an empty range.
  for (std::size_t depth = 1;; ++depth) {
    const std::string call = "{\"e\":\"call\",\"depth\":" + number(depth) +
                             ",\"lower\":" + number(lower) +
                             ",\"upper\":" + number(upper) +
                             ",\"sought\":" + number(sought);
    if (lower > upper) {
      expected.push_back(call + ",\"empty\":true");
      break;
    }
    const std::int64_t middle = (lower + upper) / 2;
    const std::int32_t v = values[static_cast<std::size_t>(middle - 1)];
    expected.push_back(call + ",\"middle\":" + number(middle) +
                       ",\"value\":" + number(v) + ",\"order\":\"" +
                       (v == sought  ? "="
                        : v > sought ? ">"
                                     : "<") +
                       "\"");
    if (v == sought) {
      position = middle;
      break;
    }
    if (v > sought) {
      upper = middle - 1;
    } else {
      lower = middle + 1;
    }
  }
  // Both ends stay -1 when nothing was found. Otherwise they widen over equal neighbours, as the
  // search may stop at any of them: in {1,5,5,5} it finds 5 at position 2, and the range becomes 2
  // to 4.
  std::int64_t from = position;
  std::int64_t to = position;
  if (position != -1) {
    const auto at = [&values](std::int64_t slot) {
      return values[static_cast<std::size_t>(slot - 1)];
    };
    while (from > 1 && at(from - 1) == sought) --from;
    while (to < static_cast<std::int64_t>(n) && at(to + 1) == sought) ++to;
  }
  expected.push_back("{\"e\":\"result\",\"position\":" + number(position) +
                     ",\"equalFrom\":" + number(from) +
                     ",\"equalTo\":" + number(to));
  return expected;
}

// What the console shows of a record: not the comparisons and passes'
// beginnings of more than 10 values, nor the pictures of the whole.
bool OnConsole(const std::string& record, std::size_t n) {
  if (record.starts_with("{\"e\":\"sketch\"") ||
      record.starts_with("{\"e\":\"passExchanges\"")) {
    return false;
  }
  // The closing quote belongs to the prefix: without it "passEnd" would match too and vanish from
  // the console for more than 10 values.
  if (record.starts_with("{\"e\":\"pass\"") ||
      record.starts_with("{\"e\":\"compare\"")) {
    return n <= 10;
  }
  return true;
}

TEST(Steps, RecordsFollowAModelOfThePassesAndTheCallsAndTheConsoleTheirWords) {
  // A fixed seed, so a failing run comes back with the same table and sought value.
  std::mt19937 random(24);
  for (int run = 0; run < 600; ++run) {
    // Every size from 0 to 25 many times, and once a table of more values
    // than a sketch has buckets.
    const std::size_t n = run == 0 ? 2500 : random() % 26;
    const std::vector<std::int32_t> values = RandomValues(random, n);
    std::int32_t sought = static_cast<std::int32_t>(random());
    // About half the runs seek a value surely in the table; a wholly random one would rarely be
    // found. The next line mixes in the extremes of the type.
    if (n > 0 && random() % 2 == 0) sought = values[random() % n];
    if (random() % 8 == 0) sought = random() % 2 ? INT32_MAX : INT32_MIN;
    SCOPED_TRACE(testing::Message() << "n " << n << ", sought " << sought
                                    << ", values " << List(values));
    SetTable(values);
    const Caught caught = SortAndSearch(sought);
    const std::vector<std::string> expected = ModelRecords(values, sought);
    // Must stop the test on a mismatch, as the loop indexes both vectors by the same i.
    ASSERT_EQ(caught.records.size(), expected.size());
    std::string shown;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string& record = caught.records[i];
      // Its fields as the model has them, then more (at least the text).
      const bool open = expected[i].ends_with(":");
      // The comma after the expected part keeps a number from matching as the beginning of a
      // longer one, 1 against 12. The sort's end stops at "ns": instead, where the measured time
      // follows and cannot be modelled.
      ASSERT_TRUE(record.starts_with(expected[i]) &&
                  record.size() > expected[i].size() &&
                  (open || record[expected[i].size()] == ','))
          << "record " << i << "\n  got:      " << record
          << "\n  expected: " << expected[i] << "...";
      if (OnConsole(record, n)) {
        std::istringstream lines(TextOf(record));
        for (std::string line; std::getline(lines, line);) {
          // The expected console is rebuilt from the records' own texts, every line with the lead
          // in front. Comparing it whole after the loop also catches lines out of order or too
          // many.
          shown += std::string(kStepLead) + line + "\n";
        }
      }
    }
    ASSERT_EQ(caught.console, shown);
  }
}

TEST(Steps, RecordsAreLinesOfPlainJson) {
  // The smallest table with an exchange. Sorted it is {1,2}: the first call looks at position 1,
  // the second finds 2 at position 2, hence two calls in the last record.
  SetTable({2, 1});
  const Caught caught = SortAndSearch(2);
  ASSERT_FALSE(caught.records.empty());
  EXPECT_EQ(caught.records.front(),
            "{\"e\":\"sort\",\"n\":2,\"values\":[2,1],\"text\":\"sortowanie "
            "babelkowe: n = 2\\nprzebiegow: 2, porownan w kazdym: 1\\nliczby "
            "Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
            "wieksza\\npo przebiegu: * = pozycja objeta zamiana, | = odtad "
            "wszystko na miejscu\\npozycja:  1  2\\nTab:      2  1\"}");
  EXPECT_EQ(caught.records.back(),
            "{\"e\":\"result\",\"position\":2,\"equalFrom\":2,\"equalTo\":2,"
            "\"calls\":2,\"probes\":2,\"text\":\"wynik: pozycja 2\\nsprawdzone "
            "srodki: 2, najwiecej dla n = 2: floor(log2 2) + 1 = 2\"}");
}

// The sort's end: its time, or null where the clock ticks too coarsely to
// measure it, the clock's tick and the kernel; and counts beyond 32 bits.
TEST(StepRecords, EndTheSortWithItsTimeOrNullOnACoarseClock) {
  using std::chrono::nanoseconds;
  // Passes and comparisons are not given but follow from n: 999999 * 999998 = 999997000002. Times
  // of 1234 and 0 are written as they are at a 20 ns tick, though under a hundred ticks; at a
  // 100000 ns tick, 9999999 becomes null and 10000000 is kept.
  const struct {
    step::SortEnd end;
    const char* record;  // up to its text
  } cases[] = {
      {{3, 2, 1, nanoseconds(1'234), nanoseconds(20), "avx2"},
       "{\"e\":\"sortEnd\",\"n\":3,\"passes\":3,\"comparisons\":6,"
       "\"exchanges\":2,\"lastExchangePass\":1,\"ns\":1234,\"tickNs\":20,"
       "\"kernel\":\"avx2\","},
      {{999'999, 499'998'500'001, 999'998, nanoseconds(98'765'432'100),
        nanoseconds(20), "avx512-ternlog"},
       "{\"e\":\"sortEnd\",\"n\":999999,\"passes\":999999,"
       "\"comparisons\":999997000002,\"exchanges\":499998500001,"
       "\"lastExchangePass\":999998,\"ns\":98765432100,\"tickNs\":20,"
       "\"kernel\":\"avx512-ternlog\","},
      {{0, 0, 0, nanoseconds(0), nanoseconds(20), "plain"},
       "{\"e\":\"sortEnd\",\"n\":0,\"passes\":0,\"comparisons\":0,"
       "\"exchanges\":0,\"lastExchangePass\":0,\"ns\":0,\"tickNs\":20,"
       "\"kernel\":\"plain\","},
      // A browser's clock: a sort under a hundred of its ticks is not
      // measured, one of a hundred is.
      {{20, 40, 19, nanoseconds(9'999'999), nanoseconds(100'000),
        "simd128-chain"},
       "{\"e\":\"sortEnd\",\"n\":20,\"passes\":20,\"comparisons\":380,"
       "\"exchanges\":40,\"lastExchangePass\":19,\"ns\":null,"
       "\"tickNs\":100000,\"kernel\":\"simd128-chain\","},
      {{20, 40, 19, nanoseconds(10'000'000), nanoseconds(100'000),
        "simd128-chain"},
       "{\"e\":\"sortEnd\",\"n\":20,\"passes\":20,\"comparisons\":380,"
       "\"exchanges\":40,\"lastExchangePass\":19,\"ns\":10000000,"
       "\"tickNs\":100000,\"kernel\":\"simd128-chain\","},
  };
  for (const auto& c : cases) {
    const std::string record = StepRecord(c.end);
    // The text has to follow the kernel directly, but its wording is left open here.
    EXPECT_TRUE(record.starts_with(std::string(c.record) + "\"text\":\""))
        << record;
    // The record closes its own object and brings its own newline.
    EXPECT_TRUE(record.ends_with("\"}\n")) << record;
  }
}

}  // namespace
}  // namespace wb
