// The teaching view: its events against a model of the passes and the
// search, the console's lines against the records, the layout, and that it
// only adds lines to the dialogue.
#include "steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "search.h"
#include "sort.h"
#include "sort/bubble.h"
#include "table.h"
#include "test_process.h"
#include "test_steps.h"

namespace wb {
namespace {

using test::WithoutSteps;

void Fill(const std::vector<std::int32_t>& values) {
  Tab[0] = static_cast<std::int32_t>(values.size());
  std::copy(values.begin(), values.end(), Tab + 1);
}

struct Caught {
  std::string console;               // the step lines, with their leads
  std::vector<std::string> records;  // one JSON record each
};

// Sorts the table and searches it for `sought`, as the dialogue does, with
// both renderings listening.
Caught SortAndSearch(std::int32_t sought) {
  std::ostringstream console_out;
  ConsoleSteps console(console_out);
  std::string jsonl;
  {
    JsonSteps records([&jsonl](std::string_view batch) {
      EXPECT_EQ(batch.back(), '\n');  // whole lines only
      jsonl += batch;
    });
    StepTee both(console, records);
    test::ListenerSet set(&both);
    sortowanie_babelkowe();
    ReportSearchResult(wyszukanie(1, Tab[0], sought));
  }
  Caught caught{console_out.str(), {}};
  std::istringstream lines(jsonl);
  for (std::string line; std::getline(lines, line);) {
    caught.records.push_back(line);
  }
  return caught;
}

// A record's "text", unescaped.
std::string TextOf(const std::string& record) {
  const std::string key = ",\"text\":\"";
  const std::size_t at = record.find(key);
  EXPECT_NE(at, std::string::npos) << record;
  EXPECT_TRUE(record.ends_with("\"}")) << record;
  if (at == std::string::npos) return "";
  std::string text;
  for (std::size_t i = at + key.size(); i + 2 < record.size(); ++i) {
    if (record[i] == '\\') {
      ++i;
      text += record[i] == 'n' ? '\n' : record[i];
    } else {
      text += record[i];
    }
  }
  return text;
}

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
  std::vector<std::string> expected;
  const std::size_t n = values.size();
  const auto number = [](auto v) { return std::to_string(v); };
  std::string sort = "{\"e\":\"sort\",\"n\":" + number(n);
  if (n <= 20) sort += ",\"values\":" + List(values);
  expected.push_back(sort);
  const auto sketch = [&](const std::string& phase) {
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
  const std::size_t before_sort = expected.size();
  std::uint64_t exchanges = 0;
  std::size_t last_exchange_pass = 0;
  std::vector<std::uint64_t> by_pass;
  for (std::size_t pass = 1; pass <= n; ++pass) {
    const std::string p = number(pass);
    if (n <= 20) expected.push_back("{\"e\":\"pass\",\"pass\":" + p);
    std::uint64_t made = 0;
    std::size_t sorted_from = 1;
    for (std::size_t i = 1; i < n; ++i) {
      const std::int32_t a = values[i - 1];
      const std::int32_t b = values[i];
      if (n <= 20) {
        expected.push_back("{\"e\":\"compare\",\"pass\":" + p +
                           ",\"i\":" + number(i) + ",\"left\":" + number(a) +
                           ",\"right\":" + number(b) +
                           ",\"exchanged\":" + (a > b ? "true" : "false"));
      }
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
    const std::size_t m = std::min<std::size_t>(q, 1023);
    std::string groups;
    const auto group = [&](std::size_t first, std::size_t last) {
      std::uint64_t made = 0;
      for (std::size_t pass = first; pass <= last; ++pass) {
        made += by_pass[pass - 1];
      }
      groups += (groups.empty() ? "[" : ",[") + number(first) + "," +
                number(last) + "," + number(made) + "]";
    };
    for (std::size_t g = 0; g < m; ++g) {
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

  std::int64_t lower = 1;
  std::int64_t upper = static_cast<std::int64_t>(n);
  std::int64_t position = -1;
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
  if (record.starts_with("{\"e\":\"pass\"") ||
      record.starts_with("{\"e\":\"compare\"")) {
    return n <= 10;
  }
  return true;
}

// Few distinct values, any, or the two limits of int32, and the limits now
// and then among the others.
std::vector<std::int32_t> RandomValues(std::mt19937& random, std::size_t n) {
  std::vector<std::int32_t> values(n);
  const int kind = static_cast<int>(random() % 3);
  for (auto& v : values) {
    if (kind == 0) {
      v = static_cast<std::int32_t>(random() % 5) - 2;
    } else if (kind == 1 && random() % 6 != 0) {
      v = static_cast<std::int32_t>(random());
    } else {
      v = random() % 2 ? INT32_MAX : INT32_MIN;
    }
  }
  return values;
}

TEST(Steps, RecordsFollowAModelOfThePassesAndTheCallsAndTheConsoleTheirWords) {
  std::mt19937 random(24);
  for (int run = 0; run < 600; ++run) {
    // Every size from 0 to 25 many times, and once a table of more values
    // than a sketch has buckets.
    const std::size_t n = run == 0 ? 2500 : random() % 26;
    const std::vector<std::int32_t> values = RandomValues(random, n);
    std::int32_t sought = static_cast<std::int32_t>(random());
    if (n > 0 && random() % 2 == 0) sought = values[random() % n];
    if (random() % 8 == 0) sought = random() % 2 ? INT32_MAX : INT32_MIN;
    SCOPED_TRACE(testing::Message() << "n " << n << ", sought " << sought
                                    << ", values " << List(values));
    Fill(values);
    const Caught caught = SortAndSearch(sought);
    const std::vector<std::string> expected = ModelRecords(values, sought);
    ASSERT_EQ(caught.records.size(), expected.size());
    std::string shown;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string& record = caught.records[i];
      // Its fields as the model has them, then more (at least the text).
      const bool open = expected[i].ends_with(":");
      ASSERT_TRUE(record.starts_with(expected[i]) &&
                  record.size() > expected[i].size() &&
                  (open || record[expected[i].size()] == ','))
          << "record " << i << "\n  got:      " << record
          << "\n  expected: " << expected[i] << "...";
      if (OnConsole(record, n)) {
        std::istringstream lines(TextOf(record));
        for (std::string line; std::getline(lines, line);) {
          shown += std::string(kStepLead) + line + "\n";
        }
      }
    }
    ASSERT_EQ(caught.console, shown);
  }
}

// Every line of every event fits 80 columns with its lead: over random
// small tables at the limits of int32, and the largest counts and positions
// a full table can have.
TEST(Steps, FitEightyColumns) {
  std::mt19937 random(80);
  std::vector<std::string> texts;
  for (int run = 0; run < 300; ++run) {
    const std::size_t n = random() % 21;
    const std::vector<std::int32_t> values = RandomValues(random, n);
    Fill(values);
    const std::int32_t sought = n > 0 ? values[random() % n] : INT32_MIN;
    for (const std::string& record : SortAndSearch(sought).records) {
      texts.push_back(TextOf(record));
    }
  }
  const std::size_t most = kCapacity;
  const std::int32_t limits[] = {INT32_MIN, INT32_MAX, -1'000'000'000};
  const std::int32_t at = kCapacity;
  for (const BubbleKernel& kernel : BuiltBubbleKernels()) {
    for (const auto tick :
         {std::chrono::nanoseconds(20), std::chrono::nanoseconds(100'000)}) {
      texts.push_back(StepText(step::SortEnd{
          most, std::uint64_t{most} * (most - 1) / 2, most - 1,
          std::chrono::nanoseconds(999'999'999'999), tick, kernel.name}));
      texts.push_back(StepText(step::SortEnd{
          most, 1, 1, std::chrono::nanoseconds(999), tick, kernel.name}));
    }
  }
  texts.push_back(StepText(step::Sort{most, Tab + 1}));
  texts.push_back(StepText(step::Sketch{true, 3, limits}));
  const PassGroup groups[] = {{1, most - 2, 1}, {most - 1, most, 0}};
  texts.push_back(StepText(step::PassExchanges{groups}));
  texts.push_back(StepText(
      step::Call{21, at, at - 1, INT32_MIN, true, 0, 0, most, Tab + 1}));
  for (const std::int32_t value : {INT32_MIN, INT32_MAX}) {
    for (const std::int32_t sought : {INT32_MIN, INT32_MAX, 1}) {
      texts.push_back(StepText(
          step::Call{20, at - 1, at, sought, false, at, value, most, Tab + 1}));
    }
  }
  texts.push_back(StepText(step::Result{at, 1, at, 21, 20, most}));
  texts.push_back(StepText(step::Result{-1, -1, -1, 21, 20, most}));
  for (const std::string& text : texts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(kStepLead.size() + line.size(), kStepColumns) << line;
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
        return c >= ' ' && c <= '~';
      })) << line;
    }
  }
}

// The sort's own time, and the kernel this processor runs, vary.
std::string WithoutTime(const std::string& text) {
  static const std::regex time(
      "czas sortowania: [0-9]+(,[0-9]{3})? (ns|us|ms|s)( \\([^)]*\\))?");
  static const std::regex kernel("jadrem [a-z0-9-]+");
  return std::regex_replace(
      std::regex_replace(text, time, "czas sortowania: T"), kernel, "jadrem K");
}

std::string ConsoleOf(const std::vector<std::int32_t>& values,
                      std::int32_t sought) {
  Fill(values);
  return WithoutTime(SortAndSearch(sought).console);
}

TEST(Steps, ShowEachComparisonOfASmallTableAndTheSearchOverIt) {
  EXPECT_EQ(
      ConsoleOf({3, 1, 2}, 3),
      "| sortowanie babelkowe: n = 3\n"
      "| przebiegow: 3, porownan w kazdym: 2\n"
      "| liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
      "wieksza\n"
      "| po przebiegu: * = pozycja objeta zamiana, | = odtad wszystko na "
      "miejscu\n"
      "| pozycja:  1  2  3\n"
      "| Tab:      3  1  2\n"
      "| przebieg 1 z 3:\n"
      "|   Tab[1] = 3 >  Tab[2] = 1: zamiana\n"
      "|   Tab[2] = 3 >  Tab[3] = 2: zamiana\n"
      "| po przebiegu 1 (zamian: 2), na miejscu od pozycji 3:\n"
      "|           1* 2*|3*\n"
      "| przebieg 2 z 3:\n"
      "|   Tab[1] = 1 <= Tab[2] = 2: bez zamiany\n"
      "|   Tab[2] = 2 <= Tab[3] = 3: bez zamiany\n"
      "| po przebiegu 2 (zamian: 0): bez zamian, tablica uporzadkowana\n"
      "| przebieg 3 z 3:\n"
      "|   Tab[1] = 1 <= Tab[2] = 2: bez zamiany\n"
      "|   Tab[2] = 2 <= Tab[3] = 3: bez zamiany\n"
      "| po przebiegu 3 (zamian: 0): bez zamian, tablica uporzadkowana\n"
      "| przebiegow: 3, porownan: 6, zamian: 2\n"
      "| zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)\n"
      "| ostatnia zamiana w przebiegu 1; przebiegi 2-3 juz nic nie "
      "zmieniaja\n"
      "| zatrzymanie po przebiegu bez zamian oszczedziloby porownan: 2\n"
      "| czas sortowania: T\n"
      "| (mierzony sam sort, jadrem K, tak samo dla kazdego n)\n"
      "| pozycja:  1  2  3\n"
      "| Tab:      1  2  3\n"
      "| wywolanie 1: wyszukanie(1, 3, 3)\n"
      "| zakres:   -  ^  -\n"
      "|   srodek = (1+3) div 2 = 2\n"
      "|   Tab[2] = 2 < szukana liczba 3\n"
      "|   szukamy dalej w prawej polowie: 3..3\n"
      "| wywolanie 2: wyszukanie(3, 3, 3)\n"
      "| zakres:         ^\n"
      "|   srodek = (3+3) div 2 = 3\n"
      "|   Tab[3] = 3 = szukana liczba: znaleziono\n"
      "| wynik: pozycja 3\n"
      "| sprawdzone srodki: 2, najwiecej dla n = 3: floor(log2 3) + 1 = 2\n");
}

TEST(Steps, ShowTheSearchsEndInWords) {
  const struct {
    const char* name;
    std::vector<std::int32_t> values;
    std::int32_t sought;
    const char* tail;  // the console's last lines
  } cases[] = {
      {"equal values: the first middle that holds one",
       {7, 1, 7, 7},
       7,
       "|   Tab[2] = 7 = szukana liczba: znaleziono\n"
       "| wynik: pozycja 2; ta liczba stoi na pozycjach 2-4,\n"
       "| a wyszukanie zatrzymuje sie na pierwszym srodku, w ktorym ja "
       "znajdzie\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 4: floor(log2 4) + 1 = "
       "3\n"},
      {"below every value: the half left is empty",
       {5},
       1,
       "|   Tab[1] = 5 > szukana liczba 1\n"
       "|   szukamy dalej w lewej polowie, ale ta jest pusta\n"
       "| wywolanie 2: wyszukanie(1, 0, 1)\n"
       "|   przedzial pusty (poczatek 1 za koncem 0): tu liczby nie ma\n"
       "| wynik: -1 (liczby nie ma w tablicy)\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 1: floor(log2 1) + 1 = "
       "1\n"},
      {"an empty table",
       {},
       5,
       "| (mierzony sam sort, jadrem K, tak samo dla kazdego n)\n"
       "| wywolanie 1: wyszukanie(1, 0, 5)\n"
       "|   przedzial pusty (poczatek 1 za koncem 0): tu liczby nie ma\n"
       "| wynik: -1 (liczby nie ma w tablicy)\n"
       "| sprawdzone srodki: 0 (pusta tablica nie ma srodka)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = ConsoleOf(c.values, c.sought);
    EXPECT_TRUE(shown.ends_with(c.tail)) << shown;
  }
}

TEST(Steps, ShowTheTableOfEveryPassInColumnsThatWrap) {
  // More values than the comparisons are shown for: the passes' tables
  // only, in cells as wide as the widest value, the parts of a wrapped row
  // together.
  std::vector<std::int32_t> values(11);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<std::int32_t>(i) * 100;
  }
  values[0] = INT32_MAX;
  values[10] = INT32_MIN;
  Fill(values);
  EXPECT_EQ(StepText(step::PassEnd{1, 10, 10, 11, Tab + 1, 0x7ff}),
            "po przebiegu  1 (zamian: 10), na miejscu od pozycji 10:\n"
            "           2147483647*         100*         200*         300*  "
            "       400*\n"
            "                  500*         600*         700*         800*|"
            "        900*\n"
            "          -2147483648*");
  const std::string start = StepText(step::Sort{11, Tab + 1});
  EXPECT_TRUE(start.ends_with(
      "pozycja:            1            2            3            4        "
      "    5\n"
      "Tab:       2147483647          100          200          300        "
      "  400\n"
      "                    6            7            8            9        "
      "   10\n"
      "                  500          600          700          800        "
      "  900\n"
      "                   11\n"
      "          -2147483648"))
      << start;
}

TEST(Steps, ExplainALargeTablesTotalsAndTime) {
  using std::chrono::nanoseconds;
  const auto end = [](nanoseconds took, nanoseconds tick) {
    return StepText(
        step::SortEnd{100'000, 2'494'636'470, 99'000, took, tick, "avx2"});
  };
  EXPECT_EQ(StepText(step::Sort{100'000, Tab + 1}),
            "sortowanie babelkowe: n = 100 000\n"
            "przebiegow: 100 000, porownan w kazdym: 99 999\n"
            "(tablica po kazdym przebiegu tylko do n = 20)");
  EXPECT_EQ(end(nanoseconds(1'234'567'890), nanoseconds(20)),
            "przebiegow: 100 000, porownan: 9 999 900 000, zamian: 2 494 636 "
            "470\n"
            "zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)\n"
            "ostatnia zamiana w przebiegu 99 000; przebiegi 99 001-100 000 "
            "juz nic nie zmieniaja\n"
            "zatrzymanie po przebiegu bez zamian oszczedziloby porownan: "
            "99 899 001\n"
            "czas sortowania: 1,234 s\n"
            "(mierzony sam sort, jadrem avx2, tak samo dla kazdego n)");
  // The time in the unit that fits, explained; or, on a clock too coarse
  // for it, said so.
  const struct {
    nanoseconds took;
    nanoseconds tick;
    const char* shown;
  } times[] = {
      {nanoseconds(999), nanoseconds(20),
       "czas sortowania: 999 ns (1 ns = 0,000 000 001 s)"},
      {nanoseconds(1'000), nanoseconds(20),
       "czas sortowania: 1,000 us (1 us = 0,000 001 s)"},
      {nanoseconds(1'500'400), nanoseconds(20),
       "czas sortowania: 1,500 ms (1 ms = 0,001 s)"},
      {nanoseconds(12'045'000'000), nanoseconds(20),
       "czas sortowania: 12,045 s"},
      {nanoseconds(9'900'000), nanoseconds(100'000),
       "czas sortowania: za krotki dla zegara, ktory tyka tu co 100 us"},
      {nanoseconds(10'000'000), nanoseconds(100'000),
       "czas sortowania: 10,000 ms (1 ms = 0,001 s)"},
  };
  for (const auto& t : times) {
    const std::string text = end(t.took, t.tick);
    EXPECT_NE(text.find(std::string(t.shown) + "\n"), std::string::npos)
        << text;
  }
  const std::int32_t values[] = {5, INT32_MIN, 7};
  EXPECT_EQ(StepText(step::Sketch{false, 3, values}),
            "przed sortowaniem: najmniejsza liczba -2147483648, najwieksza 7");
  const struct {
    std::vector<PassGroup> groups;
    const char* shown;
  } by_pass[] = {
      {{{1, 30, 0}}, "zamiany w przebiegach: zadnej"},
      {{{1, 1, 12}, {2, 30, 0}},
       "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim\n"
       "zamiany tylko w przebiegu 1; przebiegi 2-30 bez zamian"},
      {{{1, 1, 2}, {2, 2, 1}, {3, 3, 0}},
       "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim\n"
       "zamiany w przebiegach 1-2; przebieg 3 bez zamian"},
      {{{1, 500'000, 9}, {500'001, 999'998, 3}, {999'999, 999'999, 0}},
       "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim\n"
       "zamiany w przebiegach 1-999 998; przebieg 999 999 bez zamian"},
  };
  for (const auto& b : by_pass) {
    EXPECT_EQ(StepText(step::PassExchanges{b.groups}), b.shown);
  }
}

TEST(Steps, RecordsAreLinesOfPlainJson) {
  Fill({2, 1});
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

TEST(Steps, DropOnlyTheirOwnLines) {
  EXPECT_EQ(WithoutSteps("a\n| b\n|c\n| \nd, \n| e"), "a\n|c\nd, \n");
  EXPECT_EQ(WithoutSteps("\r\n| x\r\n"), "\r\n");
  EXPECT_EQ(WithoutSteps(""), "");
}

// The text as the platform writes it.
std::string Native(std::string text) {
#if defined(_WIN32)
  for (std::size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + 2)) {
    text.insert(at, 1, '\r');
  }
#endif
  return text;
}

test::Run RunWithSteps(const std::string& input, test::Plumbing plumbing = {}) {
  plumbing.args = {"--kroki"};
  return test::RunProgram(input, plumbing);
}

TEST(StepsProgram,
     ShowTheSortAfterTheFirstListingAndTheSearchAfterTheQuestion) {
  const test::Run run = RunWithSteps("5 3 8 1 9 0 8\n");
  Fill({5, 3, 8, 1, 9});
  std::ostringstream sort_out;
  ConsoleSteps console(sort_out);
  {
    test::ListenerSet set(&console);
    sortowanie_babelkowe();
  }
  const std::string sort = sort_out.str();
  std::ostringstream search_out;
  ConsoleSteps search_console(search_out);
  {
    test::ListenerSet set(&search_console);
    ReportSearchResult(wyszukanie(1, Tab[0], 8));
  }
  EXPECT_EQ(WithoutTime(run.out),
            WithoutTime(Native(
                "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
                "Podaj liczby do posortowania i wyszukania\n"
                "Wprowadzone liczby\n"
                "5, 3, 8, 1, 9, \n" +
                sort +
                "Wprowadzone liczby po posortowaniu\n"
                "1, 3, 5, 8, 9, \n"
                "Podaj liczbe do wyszukania:\n" +
                search_out.str() + "Szukana liczba jest na pozycji:4\n")));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The input of a dialogue that a person might type, or a file might hold:
// `size` numbers, with duplicates, the extremes, junk, and input that ends
// before the 0 or before the sought number.
std::string RandomInput(std::mt19937& random, std::size_t size) {
  const auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(random() % n);
  };
  const char* const spaces[] = {" ", "\n", "\t", "\r\n", "  "};
  const char* const junk[] = {"abc",     "1.5", "2147483648", "-",
                              "\033[2J", "12x", "-2147483649"};
  std::vector<std::int32_t> values(size);
  const int kind = static_cast<int>(pick(3));
  for (auto& v : values) {
    if (kind == 0) {
      v = static_cast<std::int32_t>(pick(7)) - 3;  // many duplicates
    } else if (kind == 1) {
      v = static_cast<std::int32_t>(pick(2001)) - 1000;
    } else {
      v = static_cast<std::int32_t>(random());
      if (pick(8) == 0) v = pick(2) ? INT32_MAX : INT32_MIN;
    }
    if (v == 0) v = 1;
  }
  std::string input;
  const bool junk_too = pick(3) == 0;
  for (std::int32_t v : values) {
    if (junk_too && pick(20) == 0) {
      input += junk[pick(std::size(junk))];
      input += spaces[pick(std::size(spaces))];
    }
    input += std::to_string(v) + spaces[pick(std::size(spaces))];
  }
  switch (pick(6)) {
    case 0:  // ends before the 0
      break;
    case 1:  // ends before the sought number
      input += "0\n";
      break;
    case 2:  // junk before the sought number
      input += "0 x " + std::to_string(values.empty() ? 5 : values[0]) + "\n";
      break;
    case 3:  // absent, most likely
      input +=
          "0 " + std::to_string(static_cast<std::int32_t>(random())) + "\n";
      break;
    default:  // present, when there is anything
      input += "0\n" +
               std::to_string(values.empty() ? 5 : values[pick(values.size())]);
      break;
  }
  return input;
}

TEST(StepsProgram, OnlyAddLinesToTheDialogue) {
  std::mt19937 random(18);
  for (std::size_t i = 0; i < 40; ++i) {
    // The edges first: nothing, one value, the largest table shown pass by
    // pass and the smallest that is not.
    const std::size_t sizes[] = {0, 1, kStepsTableMost, kStepsTableMost + 1};
    const std::size_t size = i < std::size(sizes) ? sizes[i]
                             : random() % 4 == 0  ? random() % 22
                                                  : random() % 300;
    const std::string input = RandomInput(random, size);
    SCOPED_TRACE(testing::Message() << "dialogue " << i << ": " << input);
    const test::Run plain = test::RunProgram(input);
    const test::Run steps = RunWithSteps(input);
    EXPECT_EQ(WithoutSteps(steps.out), plain.out);
    EXPECT_EQ(steps.err, plain.err);
    EXPECT_EQ(steps.status, plain.status);
    // And there were steps to drop: the sort's first and last line at least.
    EXPECT_NE(steps.out.find("| sortowanie babelkowe: n = "),
              std::string::npos);
    EXPECT_NE(steps.out.find("| przebiegow: "), std::string::npos);
  }
}

TEST(StepsProgram, FailLikeTheDialogueWithoutThem) {
  for (const test::StreamFault& fault : test::StreamFaults()) {
    SCOPED_TRACE(fault.name);
    const test::Run plain = test::RunProgram("5 3 8 0 8\n", fault.plumbing);
    const test::Run steps = RunWithSteps("5 3 8 0 8\n", fault.plumbing);
    EXPECT_EQ(WithoutSteps(steps.out), plain.out);
    EXPECT_EQ(steps.err, plain.err);
    EXPECT_EQ(steps.status, plain.status);
    EXPECT_EQ(steps.status, 1);
  }
  // Only as the one argument.
  test::Plumbing more;
  more.args = {"--kroki", "--kroki"};
  EXPECT_EQ(test::RunProgram("5 3 8 0 8\n", more).out,
            test::RunProgram("5 3 8 0 8\n").out);
}

#if !defined(_WIN32)
// A table whose exchanges are counted, sorted where the system gives fewer
// threads than the sort would take: the same dialogue and the same count.
TEST(StepsProgram, CountWithTheThreadsThereAre) {
  std::mt19937 random(6);
  std::vector<std::int32_t> values(6000);
  std::string input;
  for (auto& v : values) {
    v = static_cast<std::int32_t>(random() % 5000) + 1;
    input += std::to_string(v) + "\n";
  }
  input += "0 " + std::to_string(values[17]) + "\n";
  std::uint64_t inversions = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = i + 1; j < values.size(); ++j) {
      inversions += values[i] > values[j];
    }
  }
  std::string exchanges = std::to_string(inversions);
  for (std::size_t at = exchanges.size(); at > 3; at -= 3) {
    exchanges.insert(at - 3, 1, ' ');
  }
  exchanges = ", zamian: " + exchanges + "\n";
  const test::Run plain = test::RunProgram(input);
  ASSERT_EQ(plain.status, 0);
  for (const test::ThreadShortage& shortage : test::ThreadShortages()) {
    SCOPED_TRACE(shortage.name);
    const test::Run steps = RunWithSteps(input, shortage.plumbing);
    EXPECT_TRUE(WithoutSteps(steps.out) == plain.out);
    EXPECT_NE(steps.out.find(exchanges), std::string::npos);
    EXPECT_EQ(steps.err, "");
    EXPECT_EQ(steps.status, 0);
  }
}
#endif

}  // namespace
}  // namespace wb
