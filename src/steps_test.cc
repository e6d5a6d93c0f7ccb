// The teaching view's words: the console's lines of each event, their
// layout within 80 columns, and the step lines told from the dialogue's.
#include "steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sort/bubble.h"
#include "sort/inversions.h"
#include "table.h"
#include "test_step_runs.h"
#include "test_steps.h"

namespace wb {
namespace {

using test::RandomValues;
using test::SetTable;
using test::SortAndSearch;
using test::TextOf;
using test::WithoutSteps;
using test::WithoutTime;

// Every line of every event fits 80 columns with its lead: over random
// small tables at the limits of int32, and the largest counts and positions
// a full table can have.
TEST(Steps, FitEightyColumns) {
  // The fixed seed gives the same tables on each run, so a line found too wide can be reproduced.
  std::mt19937 random(80);
  std::vector<std::string> texts;
  for (int run = 0; run < 300; ++run) {
    // From 0 to 20 values: 20 is the largest n whose table is shown after each pass.
    const std::size_t n = random() % 21;
    const std::vector<std::int32_t> values = RandomValues(random, n);
    SetTable(values);
    // An empty table has nothing to draw from, and random() % 0 would be undefined.
    const std::int32_t sought = n > 0 ? values[random() % n] : INT32_MIN;
    // Binding the loop to a member of the returned Caught keeps the whole temporary alive until
    // the loop ends.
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
      // The most exchanges n values can need, as when they stand in falling order: for 3, 2, 1
      // that is 3 * 2 / 2 = 3, the last of them in pass 2 = n - 1. The count is widened to 64 bits
      // before it is multiplied.
      texts.push_back(StepText(step::SortEnd{
          most, std::uint64_t{most} * (most - 1) / 2, most - 1,
          std::chrono::nanoseconds(999'999'999'999), tick, kernel.name}));
      // A single exchange in pass 1 leaves the longest range of idle passes to print. The 999 ns
      // can be shown on the 20 ns clock, but are less than one tick of the 100 us clock, so both
      // wordings of the time are measured.
      texts.push_back(StepText(step::SortEnd{
          most, 1, 1, std::chrono::nanoseconds(999), tick, kernel.name}));
    }
  }
  texts.push_back(StepText(step::Sort{most, Tab + 1}));
  texts.push_back(StepText(step::Sketch{true, 3, limits}));
  // The groups join without a gap and end with two idle passes, so both parts of the sentence
  // print a range with large numbers.
  const PassGroup groups[] = {{1, most - 2, 1}, {most - 1, most, 0}};
  texts.push_back(StepText(step::PassExchanges{groups}));
  // A start one past the end makes the range empty; such a call has no middle, hence the zeros for
  // its position and value.
  texts.push_back(StepText(
      step::Call{21, at, at - 1, INT32_MIN, true, 0, 0, most, Tab + 1}));
  // The pairs cover a middle equal to, below and above the sought number, so each of the three
  // outcomes is rendered with numbers of full width.
  for (const std::int32_t value : {INT32_MIN, INT32_MAX}) {
    for (const std::int32_t sought : {INT32_MIN, INT32_MAX, 1}) {
      texts.push_back(StepText(
          step::Call{20, at - 1, at, sought, false, at, value, most, Tab + 1}));
    }
  }
  // Found, with equal values from slot 1 to the last, which adds the longest range of positions;
  // the next one is the search that finds nothing.
  texts.push_back(StepText(step::Result{at, 1, at, 21, 20, most}));
  texts.push_back(StepText(step::Result{-1, -1, -1, 21, 20, most}));
  for (const std::string& text : texts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(kStepLead.size() + line.size(), kStepColumns) << line;
      // Printable ASCII takes one column a byte, which is what lets line.size() above stand for
      // the width.
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
        return c >= ' ' && c <= '~';
      })) << line;
    }
  }
}

// The table has to be set first: SortAndSearch sorts whatever Tab holds, in place, and takes n
// from Tab[0].
std::string ConsoleOf(const std::vector<std::int32_t>& values,
                      std::int32_t sought) {
  SetTable(values);
  return WithoutTime(SortAndSearch(sought).console);
}

// In pass 1 the 3 moves past 1 and 2, so all three positions get a star and the bar stands before
// position 3. Stopping after pass 2, the first without exchanges, would take 4 of the 6
// comparisons, hence the 2 saved. The search then looks at middle 2, and at 3 in the right half.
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
  // The searches run on the sorted values. 7, 1, 7, 7 becomes 1, 7, 7, 7, whose first middle,
  // (1+4) div 2 = 2, already holds a 7. With 5 alone the left half is 1..0, so a second call meets
  // an empty range but adds no middle to the count. With no values the first call is already
  // empty.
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
    // Only the end is compared, as the lines before it are the sort's.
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
  // The widest value, 11 characters with its sign, comes last, so the cell width has to be known
  // from all values before the first is printed.
  values[0] = INT32_MAX;
  values[10] = INT32_MIN;
  SetTable(values);
  // 0x7ff has its low 11 bits set, one for each position, so every value gets a star. The bar
  // comes before position 10, the first one in place, and here falls at the end of a wrapped row.
  // The table is rendered as given and need not agree with the pass.
  EXPECT_EQ(StepText(step::PassEnd{1, 10, 10, 11, Tab + 1, 0x7ff}),
            "po przebiegu  1 (zamian: 10), na miejscu od pozycji 10:\n"
            "           2147483647*         100*         200*         300*  "
            "       400*\n"
            "                  500*         600*         700*         800*|"
            "        900*\n"
            "          -2147483648*");
  // Cells of 13 columns after a label of 8 let five fit: 8 + 5 * 13 = 73, and a sixth would make
  // 86.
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
  // Only the time and the tick vary between the calls; the counts stay, so the cases below differ
  // in the line about the time.
  const auto end = [](nanoseconds took, nanoseconds tick) {
    return StepText(
        step::SortEnd{100'000, 2'494'636'470, 99'000, took, tick, "avx2"});
  };
  EXPECT_EQ(StepText(step::Sort{100'000, Tab + 1}),
            "sortowanie babelkowe: n = 100 000\n"
            "przebiegow: 100 000, porownan w kazdym: 99 999\n"
            "(tablica po kazdym przebiegu tylko do n = 20)");
  // The comparisons, 100 000 * 99 999, exceed 32 bits. With the last exchange in pass 99 000,
  // stopping after 99 001 leaves out 999 passes of 99 999 comparisons, 99 899 001 in all. The time
  // is cut to thousandths, not rounded: 1,234 and not 1,235.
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
  // The first cases step through the units, changing from ns to us at exactly 1 000. The last two
  // stand on either side of a limit: 99 ticks of 100 us are too few to show a time, 100 are
  // enough. That count is not the whole rule, since 999 ns is shown at under 50 ticks of 20 ns.
  for (const auto& t : times) {
    const std::string text = end(t.took, t.tick);
    // The newline makes the match run to the end of the line, so nothing may follow the
    // explanation of the unit.
    EXPECT_NE(text.find(std::string(t.shown) + "\n"), std::string::npos)
        << text;
  }
  // The smallest value stands in the middle, so it cannot be taken from either end of an unsorted
  // table.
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
  // Neighbouring groups with exchanges are told as one range: 1-500 000 and 500 001-999 998 become
  // 1-999 998. A range of one pass is named by its number alone, and a table without exchanges
  // gets a single line.
  for (const auto& b : by_pass) {
    EXPECT_EQ(StepText(step::PassExchanges{b.groups}), b.shown);
  }
}

TEST(Steps, DropOnlyTheirOwnLines) {
  // The lead is the bar with its space: "|c" stays, while a line of the lead alone goes, and so
  // does a last line without a newline.
  EXPECT_EQ(WithoutSteps("a\n| b\n|c\n| \nd, \n| e"), "a\n|c\nd, \n");
  // A carriage return belongs to its line, and is kept or dropped with it.
  EXPECT_EQ(WithoutSteps("\r\n| x\r\n"), "\r\n");
  EXPECT_EQ(WithoutSteps(""), "");
}

}  // namespace
}  // namespace wb
