// The steps' JSON records: against a model of the passes and the calls,
// and as lines of plain JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "steps/schema.h"
#include "steps/steps.h"
#include "steps/test_step_runs.h"

namespace wb {
namespace {

using test::Caught;
using test::ListenerSet;
using test::RandomValues;
using test::SetTable;
using test::SortAndSearch;
using test::TextOf;

// Written apart from Record::Values, so what the test expects does not come from the code it
// tests. An empty table gives [].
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
  // The passes below sort `values` in place, while the linear search at the end needs the numbers
  // in the order they came.
  const std::vector<std::int32_t> typed = values;
  std::vector<std::string> expected;
  const std::size_t n = values.size();
  const auto number = [](auto v) { return std::to_string(v); };
  std::string sort = "{\"e\":\"sort\",\"n\":" + number(n);
  // The limit stands here as a number and not as kStepsTableMost, so changing the constant makes
  // the records differ from the model.
  if (n <= 20) sort += ",\"values\":" + List(values);
  expected.push_back(sort + ",\"line\":\"sort\"");
  // Takes `values` by reference, so the same lambda shows the table unsorted when called before
  // the passes and sorted when called after them.
  const auto sketch = [&](const std::string& phase) {
    // For n = 25 each value is a bucket of its own; for n = 2500 the 1024 buckets hold two or
    // three values each.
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
  // Larger tables have the two sketches and the groups of passes in place of a record for each
  // comparison.
  if (n > 20) sketch("before");
  // Where the groups of passes belong. They are known only when all passes have run, so their
  // record is put in at this place afterwards.
  const std::size_t before_sort = expected.size();
  std::uint64_t exchanges = 0;
  std::size_t last_exchange_pass = 0;
  std::vector<std::uint64_t> by_pass;
  // All n passes run over all n - 1 pairs, with no early stop, as the count n * (n - 1) in the
  // sort's end requires.
  for (std::size_t pass = 1; pass <= n; ++pass) {
    const std::string p = number(pass);
    if (n <= 20) {
      expected.push_back("{\"e\":\"pass\",\"pass\":" + p +
                         ",\"line\":\"passLoop\"");
    }
    std::uint64_t made = 0;
    // Stays 1 when the pass exchanges nothing, since then the whole table is in place.
    std::size_t sorted_from = 1;
    for (std::size_t i = 1; i < n; ++i) {
      // The pair of slots i and i + 1 is at indexes i - 1 and i. Both are copied before the
      // exchange, so the record shows them as they were compared.
      const std::int32_t a = values[i - 1];
      const std::int32_t b = values[i];
      if (n <= 20) {
        expected.push_back("{\"e\":\"compare\",\"pass\":" + p +
                           ",\"i\":" + number(i) + ",\"left\":" + number(a) +
                           ",\"right\":" + number(b) + ",\"exchanged\":" +
                           (a > b ? "true,\"line\":\"exchange\""
                                  : "false,\"line\":\"compare\""));
      }
      // Equal values are left alone. Exchanging them too would go on in every pass, and the last
      // pass with an exchange would be n.
      if (a > b) {
        std::swap(values[i - 1], values[i]);
        ++made;
        // The last exchange of the pass decides: the greater value moved to slot i + 1, and no
        // pair after it was out of order. For 3 1 2 pass 1 exchanges at i = 1 and i = 2 and gives
        // 3; pass 2 finds 1 2 3 in order and gives 1.
        sorted_from = i + 1;
        last_exchange_pass = pass;
      }
    }
    exchanges += made;
    // Pass p is at index p - 1. The groups below add these counts up.
    by_pass.push_back(made);
    if (n <= 20) {
      expected.push_back("{\"e\":\"passEnd\",\"pass\":" + p +
                         ",\"exchanges\":" + number(made) + ",\"sortedFrom\":" +
                         number(sorted_from) + ",\"values\":" + List(values) +
                         ",\"line\":\"pairLoop\"");
    }
  }
  if (n > 20) {
    // Passes 1..q in at most 1023 groups of nearly equal size, then the
    // passes that exchange nothing.
    const std::size_t q = last_exchange_pass;
    // With the group of quiet passes added below, that makes at most 1024 groups.
    const std::size_t m = std::min<std::size_t>(q, 1023);
    std::string groups;
    // Adds up the exchanges of the passes from first to last, both included. The comma depends on
    // whether a group has been written yet, so the quiet passes can come first when nothing was
    // exchanged.
    const auto group = [&](std::size_t first, std::size_t last) {
      std::uint64_t made = 0;
      for (std::size_t pass = first; pass <= last; ++pass) {
        made += by_pass[pass - 1];
      }
      groups += (groups.empty() ? "[" : ",[") + number(first) + "," +
                number(last) + "," + number(made) + "]";
    };
    // With m not above q each group has at least one pass. For q = 2000 and m = 1023 the first
    // groups are 1-1 and 2-3. When q = 0, m is 0 too and the loop does not run, so nothing is
    // divided by zero.
    for (std::size_t g = 0; g < m; ++g) {
      group(g * q / m + 1, (g + 1) * q / m);
    }
    // Kept apart from the others, so that the last group with exchanges ends exactly at pass q.
    if (q < n) group(q + 1, n);
    // Comes after the first sketch and before the second, which is added next.
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(before_sort),
                    "{\"e\":\"passExchanges\",\"groups\":[" + groups + "]");
    sketch("after");
  }
  // Stops right after the key of the time, which is different in each run. The colon at the end
  // tells the comparison in the test that this record is open there.
  expected.push_back(
      "{\"e\":\"sortEnd\",\"n\":" + number(n) + ",\"passes\":" + number(n) +
      ",\"comparisons\":" + number(n * (n > 0 ? n - 1 : 0)) +
      ",\"exchanges\":" + number(exchanges) +
      ",\"lastExchangePass\":" + number(last_exchange_pass) + ",\"ns\":");

  // Signed, because the bounds of an empty range can cross: an empty table starts with lower 1 and
  // upper 0.
  std::int64_t lower = 1;
  std::int64_t upper = static_cast<std::int64_t>(n);
  std::int64_t position = -1;
  // Each round takes the middle out of the range, so the loop ends either with the number found or
  // with lower above upper.
  for (std::size_t depth = 1;; ++depth) {
    const std::string call = "{\"e\":\"call\",\"depth\":" + number(depth) +
                             ",\"lower\":" + number(lower) +
                             ",\"upper\":" + number(upper) +
                             ",\"sought\":" + number(sought);
    // The call with the empty range is a call of its own and gets a record, though it reads no
    // value.
    if (lower > upper) {
      expected.push_back(call + ",\"empty\":true,\"line\":\"empty\"");
      break;
    }
    const std::int64_t middle = (lower + upper) / 2;
    const std::int32_t v = values[static_cast<std::size_t>(middle - 1)];
    // The chosen piece runs across two fields: it closes "order", names "line" and opens its
    // value, and the quote added last closes that. This way both fields depend on one choice.
    expected.push_back(call + ",\"middle\":" + number(middle) +
                       ",\"value\":" + number(v) + ",\"order\":\"" +
                       (v == sought  ? "=\",\"line\":\"found"
                        : v > sought ? ">\",\"line\":\"left"
                                     : "<\",\"line\":\"right") +
                       "\"");
    if (v == sought) {
      position = middle;
      break;
    }
    // `values` is sorted by now, so a greater value at the middle leaves only the slots to its
    // left.
    if (v > sought) {
      upper = middle - 1;
    } else {
      lower = middle + 1;
    }
  }
  // An absent number keeps -1 in both ends, as the record expects. A found one is widened below to
  // all its equal neighbours: 7 in 1 7 7 7 is found at slot 2 and spans 2-4.
  std::int64_t from = position;
  std::int64_t to = position;
  if (position != -1) {
    const auto at = [&values](std::int64_t slot) {
      return values[static_cast<std::size_t>(slot - 1)];
    };
    while (from > 1 && at(from - 1) == sought) --from;
    while (to < static_cast<std::int64_t>(n) && at(to + 1) == sought) ++to;
  }
  // Counted from the records themselves: every call counts, but only one that read a middle is a
  // probe. A found number has as many probes as calls, an absent one has one fewer, and an empty
  // table has 1 call and 0 probes.
  std::size_t calls = 0;
  std::size_t probes = 0;
  for (const std::string& record : expected) {
    if (record.starts_with("{\"e\":\"call\"")) {
      ++calls;
      if (record.find("\"empty\":true") == std::string::npos) ++probes;
    }
  }
  // Absent: the slot it would take, after every smaller value.
  const auto smaller = std::count_if(
      values.begin(), values.end(), [&](std::int32_t v) { return v < sought; });
  // A linear search of the numbers as typed: up to the first equal one.
  const auto typed_equal = std::find(typed.begin(), typed.end(), sought);
  // An absent number costs all n checks; one that is found costs its place counted from 1.
  const auto linear =
      typed_equal == typed.end() ? n : std::size_t(typed_equal - typed.begin()) + 1;
  // insertAt stands only in the record of an absent number: 4 sought in 1 2 3 has three smaller
  // values and gives slot 4, one past the end.
  expected.push_back(
      "{\"e\":\"result\",\"position\":" + number(position) +
      ",\"equalFrom\":" + number(from) + ",\"equalTo\":" + number(to) +
      ",\"calls\":" + number(calls) + ",\"probes\":" + number(probes) +
      ",\"sought\":" + number(sought) +
      (position == -1 ? ",\"insertAt\":" + number(smaller + 1) : "") +
      ",\"linearChecks\":" + number(linear) + ",\"line\":\"" +
      (position == -1 ? "empty" : "found") + "\"");
  return expected;
}

// Numbers as the steps write them, thousands apart from 10 000 on.
template <typename Integer>
std::string Spaced(Integer integer) {
  const auto value = static_cast<std::int64_t>(integer);
  // The sign is set aside so that it does not count as a digit and is put back at the end. In 64
  // bits even INT32_MIN can be negated.
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Goes from the left, unlike Grouped: a space comes before a digit when the digits left, this
    // one included, are a multiple of three. In 12345 that is at i = 2, giving 12 345. Numbers of
    // four digits or fewer get none.
    if (i > 0 && digits.size() > 4 && (digits.size() - i) % 3 == 0) text += ' ';
    text += digits[i];
  }
  return (value < 0 ? "-" : "") + text;
}

// Lines the console must show, in this order, as a model of the sort and
// the search has them: the comparisons in the tail already in place, where
// an absent number would stand, the way back through the calls, and what a
// linear search of the numbers as typed would check.
std::vector<std::string> ModelLines(std::vector<std::int32_t> values,
                                    std::int32_t sought,
                                    const std::vector<std::string>& records) {
  const std::size_t n = values.size();
  // Has to come before the sort below, because a linear search meets the numbers as they were
  // typed.
  const auto typed_equal = std::find(values.begin(), values.end(), sought);
  // For an absent number the distance to the end already is n, so only a found one gets the 1 that
  // turns an index into a count.
  const auto linear = static_cast<std::size_t>(typed_equal - values.begin()) +
                      (typed_equal == values.end() ? 0 : 1);
  std::sort(values.begin(), values.end());
  std::vector<std::string> lines;
  // Fewer than two values make no pairs to compare.
  if (n > 1) {
    // In pass p, the pairs past slot n - p + 1 hold values already final.
    std::uint64_t in_tail = 0;
    for (std::size_t pass = 1; pass <= n; ++pass) {
      // Adds 1 for each pair whose right slot lies in the part already final. For n = 3 the passes
      // add 0, 1 and 2, so 3 of the 6 comparisons.
      for (std::size_t i = 1; i < n; ++i) in_tail += i + 1 > n - pass + 1;
    }
    lines.push_back("| sie je porownuje: porownan z nimi " + Spaced(in_tail) +
                    " z " + Spaced(n * (n - 1)));
  }
  const auto first_equal = std::find(values.begin(), values.end(), sought);
  const bool found = first_equal != values.end();
  // A place is worth naming only for an absent number, and an empty table has no neighbours to
  // name it by.
  if (!found && n > 0) {
    const auto next = std::find_if(values.begin(), values.end(),
                                   [&](std::int32_t v) { return v > sought; });
    // The index of the first greater value, which is also the number of smaller ones, since none
    // is equal. For 3 sought in 1 2 4 it is 2: slot 3, between 2 and 4. Both ends have only one
    // neighbour and so their own wording.
    const auto at = static_cast<std::size_t>(next - values.begin());
    if (at == 0) {
      lines.push_back("| jej miejsce: pozycja 1, przed pierwsza liczba (" +
                      Spaced(values[0]) + ")");
    } else if (at == n) {
      lines.push_back("| jej miejsce: pozycja " + Spaced(n + 1) +
                      ", za ostatnia liczba (" + Spaced(values[n - 1]) + ")");
    } else {
      lines.push_back("| jej miejsce: pozycja " + Spaced(at + 1) + ", miedzy " +
                      Spaced(values[at - 1]) + " a " + Spaced(values[at]));
    }
  }
  std::size_t calls = 0;
  // Stays -1 unless some call found the number.
  std::string answer = "-1";
  for (const std::string& record : records) {
    if (!record.starts_with("{\"e\":\"call\"")) continue;
    ++calls;
    if (record.find("\"order\":\"=\"") != std::string::npos) {
      // The 9 skips "middle": with its quotes and colon; stoll reads the digits and stops at the
      // comma after them.
      answer =
          Spaced(std::stoll(record.substr(record.find("\"middle\":") + 9)));
    }
  }
  // From the deepest call back to the first, each handing the same answer to the one before it and
  // the first to the program. There is always at least one call, and the loop ends when the
  // counter reaches 0.
  for (std::size_t call = calls; call >= 1; --call) {
    lines.push_back("| wywolanie " + Spaced(call) + " zwraca " + answer +
                    " -> " +
                    (call > 1 ? "wywolanie " + Spaced(call - 1) : "program"));
  }
  // With no numbers there is nothing that a linear search could check.
  if (n > 0) {
    lines.push_back(
        "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
        "liczb: " +
        Spaced(linear));
    lines.push_back(found ? "| (po kolei od pozycji 1 do pierwszej rownej "
                            "szukanej, bez sortowania)"
                          : "| (po kolei wszystkie, bo tej liczby nie ma; bez "
                            "sortowania)");
  }
  return lines;
}

// What the console shows of a record: not the comparisons and passes'
// beginnings of more than 10 values, nor the pictures of the whole.
bool OnConsole(const std::string& record, std::size_t n) {
  // A second version of ShownOnConsole that judges by the record's text. n is passed in because
  // the records of a pass and of a comparison do not carry it.
  if (record.starts_with("{\"e\":\"sketch\"") ||
      record.starts_with("{\"e\":\"passExchanges\"")) {
    return false;
  }
  if (record.starts_with("{\"e\":\"pass\"") ||
      record.starts_with("{\"e\":\"compare\"")) {
    return n <= 10;
  }
  return true;
}

// Each run sorts and searches one random table, holds every record against ModelRecords, rebuilds
// the console's output from the texts of the records, and then looks for the lines of ModelLines
// in it.
TEST(Steps, RecordsFollowAModelOfThePassesAndTheCallsAndTheConsoleTheirWords) {
  // A fixed seed gives the same tables each time, so a failure can be repeated.
  std::mt19937 random(24);
  for (int run = 0; run < 600; ++run) {
    // Every size from 0 to 25 many times, and once a table of more values
    // than a sketch has buckets.
    const std::size_t n = run == 0 ? 2500 : random() % 26;
    const std::vector<std::int32_t> values = RandomValues(random, n);
    // A number from the whole range, which is rarely in the table; about half the runs with values
    // then take one that is.
    std::int32_t sought = static_cast<std::int32_t>(random());
    if (n > 0 && random() % 2 == 0) sought = values[random() % n];
    // About one run in eight seeks one of the two ends of the range instead, whatever was chosen
    // before.
    if (random() % 8 == 0) sought = random() % 2 ? INT32_MAX : INT32_MIN;
    SCOPED_TRACE(testing::Message() << "n " << n << ", sought " << sought
                                    << ", values " << List(values));
    SetTable(values);
    const Caught caught = SortAndSearch(sought);
    const std::vector<std::string> expected = ModelRecords(values, sought);
    // An ASSERT, because the loop below uses one index for both lists and must not run past the
    // shorter.
    ASSERT_EQ(caught.records.size(), expected.size());
    std::string shown;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string& record = caught.records[i];
      // Its fields as the model has them, then more (at least the text).
      const bool open = expected[i].ends_with(":");
      // The comma shows that the last field compared ends where the model's does. An open record
      // goes on with the time instead, so there it is enough that something follows.
      ASSERT_TRUE(record.starts_with(expected[i]) &&
                  record.size() > expected[i].size() &&
                  (open || record[expected[i].size()] == ','))
          << "record " << i << "\n  got:      " << record
          << "\n  expected: " << expected[i] << "...";
      if (OnConsole(record, n)) {
        // The text may have several lines; the console must show each of them with the lead in
        // front.
        std::istringstream lines(TextOf(record));
        for (std::string line; std::getline(lines, line);) {
          shown += std::string(kStepLead) + line + "\n";
        }
      }
    }
    // Compared whole, so a line that belongs to no record, or one in the wrong place, fails as
    // well.
    ASSERT_EQ(caught.console, shown);
    std::size_t from = 0;
    for (const std::string& line : ModelLines(values, sought, expected)) {
      // The search starts where the line before was found, so the order counts too. The line end
      // in the pattern keeps a line from matching just the start of a longer one.
      const std::size_t at = caught.console.find(line + "\n", from);
      ASSERT_NE(at, std::string::npos) << line << "\n" << caught.console;
      from = at + line.size();
    }
  }
}

TEST(Steps, RecordsAreLinesOfPlainJson) {
  SetTable({2, 1});
  const Caught caught = SortAndSearch(2);
  ASSERT_FALSE(caught.records.empty());
  // Two full records, compared letter by letter. The doubled backslash before n is one backslash
  // in the record, which is how a line end is escaped in JSON.
  EXPECT_EQ(caught.records.front(),
            "{\"e\":\"sort\",\"n\":2,\"values\":[2,1],\"line\":\"sort\","
            "\"text\":\"sortowanie "
            "babelkowe: n = 2\\nprzebiegow: 2, porownan w kazdym: 1\\nliczby "
            "Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
            "wieksza\\npo przebiegu: * = pozycja objeta zamiana, [ = odtad "
            "wszystko na miejscu\\npozycja:    1  2\\nTab:        2  1\"}");
  // Sorted, the table is 1 2. The first call reads slot 1 and goes right, the second finds 2 in
  // slot 2, so there are two calls and two probes. As typed, 2 came first, hence the single linear
  // check.
  EXPECT_EQ(caught.records.back(),
            "{\"e\":\"result\",\"position\":2,\"equalFrom\":2,\"equalTo\":2,"
            "\"calls\":2,\"probes\":2,\"sought\":2,\"linearChecks\":1,"
            "\"line\":\"found\","
            "\"text\":\"wyszukanie zwraca 2: liczba 2 stoi na pozycji 2\\n"
            "wywolanie 2 zwraca 2 -> wywolanie 1\\nwywolanie 1 zwraca 2 -> "
            "program\\nsprawdzone srodki: 2, najwiecej dla n = 2: [log2 2] + "
            "1 = 2\\nwyszukiwanie liniowe w liczbach sprzed sortowania "
            "sprawdziloby liczb: 1\\n(po kolei od pozycji 1 do pierwszej "
            "rownej szukanej, bez sortowania)\"}");
}

// The sort's end: its time, or null where the clock ticks too coarsely to
// measure it, the clock's tick and the kernel; and counts beyond 32 bits.
TEST(StepRecords, EndTheSortWithItsTimeOrNullOnACoarseClock) {
  using std::chrono::nanoseconds;
  const struct {
    // Filled by place: n, exchanges, the last pass that exchanged, the time taken, the clock's
    // tick and the kernel.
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
      // A clock of 1 us is as coarse.
      {{20, 40, 19, nanoseconds(99'999), nanoseconds(1'000), "plain"},
       "{\"e\":\"sortEnd\",\"n\":20,\"passes\":20,\"comparisons\":380,"
       "\"exchanges\":40,\"lastExchangePass\":19,\"ns\":null,"
       "\"tickNs\":1000,\"kernel\":\"plain\","},
      {{20, 40, 19, nanoseconds(10'000'000), nanoseconds(100'000),
        "simd128-chain"},
       "{\"e\":\"sortEnd\",\"n\":20,\"passes\":20,\"comparisons\":380,"
       "\"exchanges\":40,\"lastExchangePass\":19,\"ns\":10000000,"
       "\"tickNs\":100000,\"kernel\":\"simd128-chain\","},
  };
  // StepRecord is called without any sort, so the times can be chosen to the nanosecond, on both
  // sides of a hundred ticks.
  for (const auto& c : cases) {
    const std::string record = StepRecord(c.end);
    // The text is checked only to follow "line" and, below, to close the object and the line; its
    // words are left to the other tests.
    EXPECT_TRUE(record.starts_with(std::string(c.record) +
                                   "\"line\":\"sortEnd\",\"text\":\""))
        << record;
    EXPECT_TRUE(record.ends_with("\"}\n")) << record;
  }
}

// A record's fields in order, each as its JSON type: "unsigned", "signed",
// "boolean", "string:<its text>", "null", or for an array "[" and its
// elements' types, "]" closing; the text is not checked here.
struct Fields {
  // A list and not a map, since the order of the fields is part of what is checked.
  std::vector<std::pair<std::string, std::vector<std::string>>> all;
  // When this is false, `all` may hold the fields read before the fault and is not to be relied
  // on.
  bool ok = true;
};

// Reads one record from left to right, with at_ as the place of the next character. Take moves on
// only when the character is the one asked for. No spaces are allowed between the parts, which is
// stricter than JSON. It holds a view, so the text must outlive it.
class FlatJson {
 public:
  explicit FlatJson(std::string_view text) : text_(text) {}

  Fields Record() {
    Fields fields;
    if (!Take('{')) return Bad(fields);
    // At least one field is required, so {} is refused.
    do {
      std::string key;
      if (!String(key) || !Take(':')) return Bad(fields);
      std::vector<std::string> types;
      if (!Value(types)) return Bad(fields);
      fields.all.emplace_back(std::move(key), std::move(types));
    } while (Take(','));
    // Nothing may follow the object, not even a line end, so callers pass records without theirs.
    if (!Take('}') || at_ != text_.size()) return Bad(fields);
    return fields;
  }

 private:
  static Fields Bad(Fields& fields) {
    fields.ok = false;
    return fields;
  }
  bool Take(char c) {
    // The comma operator moves on and then gives true as the result.
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  // Fails when the text runs out before the closing quote. What was read until then stays in
  // `out`.
  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      // The character after a backslash is taken as it is, so an escaped quote does not end the
      // string. A line end comes out as the letter n, which is harmless as the long text is not
      // compared here.
      if (text_[at_] == '\\') ++at_;
      // Checked again, because a backslash could have been the last character.
      if (at_ < text_.size()) out += text_[at_++];
    }
    return Take('"');
  }
  // Writes the types of nested arrays into one flat list: [[1,-2]] gives "[", "[", "unsigned",
  // "signed", "]", "]". On success at least one entry has been added, which OfType relies on.
  bool Value(std::vector<std::string>& types) {
    if (Take('[')) {
      types.push_back("[");
      // An empty array has no first value to read, so it is taken care of before the loop.
      if (!Take(']')) {
        do {
          if (!Value(types)) return false;
        } while (Take(','));
        if (!Take(']')) return false;
      }
      types.push_back("]");
      return true;
    }
    if (at_ < text_.size() && text_[at_] == '"') {
      std::string s;
      if (!String(s)) return false;
      types.push_back("string:" + s);
      return true;
    }
    for (const std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(at_).starts_with(word)) {
        at_ += word.size();
        types.push_back(word == "null" ? "null" : "boolean");
        return true;
      }
    }
    const bool minus = Take('-');
    const std::size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // Refuses a missing digit and a zero in front, as JSON does: 0 passes, 07 does not. In 1.5
    // reading stops at the point, and the caller then fails for want of a comma or a bracket.
    if (at_ == digits || (text_[digits] == '0' && at_ > digits + 1))
      return false;
    // The text alone cannot tell a signed field that happens to be positive from an unsigned one,
    // so it counts as unsigned.
    types.push_back(minus ? "signed" : "unsigned");
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Whether `types` (one value's, as FlatJson gives them) is of the type.
bool OfType(const std::vector<std::string>& types, const schema::Field& field) {
  using schema::Type;
  const auto integer = [](const std::string& t) {
    return t == "signed" || t == "unsigned";
  };
  // An array of arrays of `width` integers each: [ [ a b ] [ a b ] ... ].
  const auto nested = [&](std::size_t width, bool non_negative) {
    // A single value, such as a number, has no brackets and fails here.
    if (types.front() != "[" || types.back() != "]") return false;
    std::size_t groups = 0;
    // Each inner array takes its numbers and two brackets. For two pairs the list has 10 entries,
    // and i goes through 1 and 5 and stops at 9, the outer closing bracket.
    for (std::size_t i = 1; i + 1 < types.size(); i += width + 2, ++groups) {
      // The length is tested first, so the closing bracket is never looked for past the end of the
      // list.
      if (i + width + 1 >= types.size() || types[i] != "[" ||
          types[i + width + 1] != "]") {
        return false;
      }
      for (std::size_t k = i + 1; k <= i + width; ++k) {
        // Passes and exchanges cannot be negative, while the values in a bucket can.
        if (non_negative ? types[k] != "unsigned" : !integer(types[k])) {
          return false;
        }
      }
    }
    // The same limit holds for buckets and for groups of passes.
    return groups <= kSketchBuckets;
  };
  const std::string& one = types.front();
  switch (field.type) {
    case Type::kUnsigned:
      return types.size() == 1 && one == "unsigned";
    case Type::kSigned:
      // A signed field may hold a number without a minus, so both integer types pass.
      return types.size() == 1 && integer(one);
    case Type::kBoolean:
      return types.size() == 1 && one == "boolean";
    case Type::kString:
      return types.size() == 1 && one.starts_with("string:");
    case Type::kChoice:
      // The string has to be one of those the shape lists, not just any string.
      return types.size() == 1 &&
             std::any_of(field.choices.begin(), field.choices.end(),
                         [&](std::string_view c) {
                           return one == "string:" + std::string(c);
                         });
    case Type::kNanos:
      return types.size() == 1 && (one == "unsigned" || one == "null");
    case Type::kValues:
      // The inner entries must all be integers, so a nested array fails on its bracket. For an
      // empty array there are none and the test passes.
      return one == "[" && types.back() == "]" &&
             std::all_of(types.begin() + 1, types.end() - 1, integer);
    case Type::kBuckets:
      return nested(2, false);
    case Type::kGroups:
      return nested(3, true);
  }
  return false;
}

// What is wrong with a record against its kind's shape, or "".
std::string ShapeFault(const std::string& record, std::set<std::string>& seen) {
  // Walks the fields of the record and of its kind side by side and stops at the first difference.
  // `seen` gathers the names across many calls, so the caller can check afterwards that nothing
  // was left out.
  const Fields fields = FlatJson(record).Record();
  if (!fields.ok || fields.all.size() < 2) return "not a flat JSON record";
  const auto& [e, kind_types] = fields.all.front();
  const std::string& text = fields.all.back().first;
  if (e != "e" || text != "text" ||
      !kind_types.front().starts_with("string:") ||
      !fields.all.back().second.front().starts_with("string:")) {
    return "not \"e\" first and \"text\" last";
  }
  // Skips the 7 characters of "string:", which FlatJson puts before a string's text.
  const std::string name = kind_types.front().substr(7);
  const schema::Kind* kind = schema::FindKind(name);
  if (kind == nullptr) return "kind " + name + " not in the shape";
  seen.insert(name);
  // The record's n, where it has one, whether its range is empty, and
  // whether the number sought is absent.
  std::size_t n = 0;
  bool empty = false;
  const bool absent =
      name == "result" && record.find("\"position\":-1,") != std::string::npos;
  // Starts past "e". The loop below also stops short of "text", as neither of the two is among the
  // shape's fields.
  std::size_t at = 1;
  for (const auto& [key, types] : fields.all) {
    // Found before the walk, so it does not matter where in the record the field stands.
    if (key == "empty") empty = types.front() == "boolean";
  }
  for (const schema::Field& field : kind->fields) {
    bool carried = true;
    switch (field.presence) {
      case schema::Presence::kAlways:
        break;
      case schema::Presence::kSmallTable:
        // n is filled in when the walk passes the field "n", so the shape must list that first. In
        // a record without n it stays 0, and the field is expected.
        carried = n <= kStepsTableMost;
        break;
      case schema::Presence::kProbed:
        carried = !empty;
        break;
      case schema::Presence::kEmpty:
        carried = empty;
        break;
      case schema::Presence::kAbsent:
        carried = absent;
        break;
    }
    // Only the next unread field is looked at, and `at` moves on only when it matches, so a field
    // out of order is reported as missing.
    const bool here =
        at + 1 < fields.all.size() && fields.all[at].first == field.key;
    if (carried != here) {
      return std::string(field.key) + (carried ? " missing" : " not expected");
    }
    if (!here) continue;
    const auto& [key, types] = fields.all[at++];
    if (!OfType(types, field)) return key + " not of its type";
    if (key == "n")
      n = static_cast<std::size_t>(
          std::stoull(record.substr(record.find("\"n\":") + 4)));
    seen.insert(name + "." + key);
  }
  // After the walk only "text" may be left; anything else is a field that the shape does not know.
  if (at + 1 != fields.all.size())
    return fields.all[at].first + " not in the shape";
  return "";
}

// Every record the program writes has its kind's fields in the shape's
// order, each of its type, and every field of the shape is written by some
// run, so the page's reader and the doc, made from the shape, say what the
// program does.
TEST(StepRecords, HaveTheShapeThePageAndTheDocAreMadeFrom) {
  std::set<std::string> seen;
  // An empty table, a single value found, an absent one, equal values, a table right at the limit
  // for small ones, and one just past it that brings the sketches and the groups. INT32_MIN and
  // INT32_MAX give the longest numbers.
  const struct {
    std::vector<std::int32_t> values;
    std::int32_t sought;
  } runs[] = {
      {{}, 1},
      {{5}, 5},
      {{3, 1, 2}, 4},
      {{7, 7, 7, 1}, 7},
      {std::vector<std::int32_t>(20, INT32_MIN), INT32_MAX},
      {std::vector<std::int32_t>(21, -3), -3},
  };
  std::vector<std::string> records;
  for (const auto& run : runs) {
    SetTable(run.values);
    for (std::string& record : SortAndSearch(run.sought).records) {
      records.push_back(std::move(record));
    }
  }
  std::mt19937 random(7);
  // More values than a sketch has buckets, so that buckets hold several values each.
  SetTable(RandomValues(random, 2500));
  for (std::string& record : SortAndSearch(1).records) {
    records.push_back(std::move(record));
  }
  // A browser's clock, too coarse for the sort.
  std::string coarse = StepRecord(
      step::SortEnd{3, 1, 1, std::chrono::nanoseconds(5),
                    std::chrono::nanoseconds(100'000), "simd128-chain"});
  // Takes off the line end that StepRecord adds, since FlatJson accepts nothing after the object.
  coarse.pop_back();
  records.push_back(coarse);
  for (const std::string& record : records) {
    EXPECT_EQ(ShapeFault(record, seen), "") << record;
  }
  // The other direction: a field that the shape has but no record carries would pass ShapeFault if
  // its condition never held.
  for (const schema::Kind& kind : schema::Kinds()) {
    EXPECT_TRUE(seen.contains(std::string(kind.name))) << kind.name;
    for (const schema::Field& field : kind.fields) {
      EXPECT_TRUE(
          seen.contains(std::string(kind.name) + "." + std::string(field.key)))
          << kind.name << "." << field.key << " never written";
    }
  }
}

// Each field is written as its type in the shape, not only as a value that
// happens to pass for it: a count written as signed reads the same until it
// is negative.
TEST(StepRecords, WriteEachFieldAsItsTypeInTheShape) {
  // Checks each event as it comes, from the types that the writer reports. A failed ASSERT leaves
  // only On, so the sort goes on and later events are still checked.
  class Typed : public StepListener {
   public:
    void On(const StepEvent& event) override {
      const std::string record = StepRecord(event);
      // The name starts after the 6 characters before it and ends at the next quote.
      const std::string name =
          record.substr(6, record.find('"', 6) - 6);  // {"e":"name"
      const schema::Kind* kind = schema::FindKind(name);
      ASSERT_NE(kind, nullptr) << record;
      const WrittenTypes written = StepRecordTypes(event);
      ASSERT_FALSE(written.empty()) << record;
      EXPECT_EQ(written.back().first, "text") << record;
      // Leaves out the last entry, "text", which is not among the shape's fields.
      for (std::size_t i = 0; i + 1 < written.size(); ++i) {
        // Named apart: Clang before 16 cannot capture a structured binding.
        const auto& [key, type] = written[i];
        const std::string_view wanted = key;
        // Looked up by name and not by place; the order is the business of the test before this
        // one.
        const auto field = std::find_if(
            kind->fields.begin(), kind->fields.end(),
            [&](const schema::Field& f) { return f.key == wanted; });
        ASSERT_NE(field, kind->fields.end()) << name << "." << key;
        // As integers, so that a failure prints both types as numbers.
        EXPECT_EQ(static_cast<int>(type), static_cast<int>(field->type))
            << name << "." << key << " written as another type";
        seen.insert(name + "." + std::string(key));
      }
    }
    std::set<std::string> seen;
  } typed;
  const struct {
    std::vector<std::int32_t> values;
    std::int32_t sought;
  } runs[] = {
      {{}, 1},                                 // an empty range
      {{3, 1, 2}, 4},                          // absent: insertAt
      {{7, 7, 7, 1}, 7},                       // found
      {std::vector<std::int32_t>(21, -3), 5},  // sketched
  };
  for (const auto& run : runs) {
    SetTable(run.values);
    ListenerSet set(&typed);
    // The table has to be sorted before the search, which drops half of it at each step on the
    // strength of that order.
    sortowanie_babelkowe();
    // The search starts with the whole table, from slot 1 to the bound held in Tab[0]; its result
    // is then reported, which makes the event that closes the search.
    ReportSearchResult(wyszukanie(1, Tab[0], run.sought));
  }
  // A clock too coarse for the sort: ns null.
  typed.On(step::SortEnd{3, 1, 1, std::chrono::nanoseconds(5),
                         std::chrono::nanoseconds(100'000), "simd128-chain"});
  // The runs and the extra event above must together have written every field, or some types would
  // have gone unchecked.
  for (const schema::Kind& kind : schema::Kinds()) {
    for (const schema::Field& field : kind.fields) {
      EXPECT_TRUE(typed.seen.contains(std::string(kind.name) + "." +
                                      std::string(field.key)))
          << kind.name << "." << field.key << " never written";
    }
  }
}

}  // namespace
}  // namespace wb
