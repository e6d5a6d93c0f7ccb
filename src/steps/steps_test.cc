// The teaching view's words: the console's lines of each event, their
// layout within 80 columns, and the step lines told from the dialogue's.
#include "steps/steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sort/inversions.h"
#include "sort/registry.h"
#include "steps/test_step_runs.h"
#include "steps/test_steps.h"
#include "table.h"

namespace wb {
namespace {

using test::RandomValues;
using test::SetTable;
using test::SortAndSearch;
using test::TextOf;
using test::WithoutSteps;
using test::WithoutTime;

// Every line of every event fits 80 columns with its lead and ends in no
// blank (a wrapped row's part with nothing in it is left out): over random
// small tables at the limits of int32, and the largest counts and positions
// a full table can have.
TEST(Steps, FitEightyColumns) {
  // The generator's default-free seed makes the 300 tables the same on each run, since the
  // standard fixes the sequence of mt19937, so a line that comes out too long comes out again when
  // the test is repeated.
  std::mt19937 random(80);
  std::vector<std::string> texts;
  for (int run = 0; run < 300; ++run) {
    // Sizes run from 0 to 20, and 20 is the last size for which the view prints the table after
    // each pass. These runs therefore cover the empty table, the sizes up to 10 with their
    // comparisons written out, and the sizes above that with pass tables only.
    const std::size_t n = random() % 21;
    const std::vector<std::int32_t> values = RandomValues(random, n);
    SetTable(values);
    // The guard keeps the remainder from dividing by zero when the table is empty. In a table with
    // numbers the sought one is drawn from the table itself, so these searches look for a number
    // that is there; the answers for absent numbers in large tables come from the hand-made
    // results further down.
    const std::int32_t sought = n > 0 ? values[random() % n] : INT32_MIN;
    for (const std::string& record : SortAndSearch(sought).records) {
      texts.push_back(TextOf(record));
    }
  }
  // The capacity is held twice because the events take counts as std::size_t and positions as
  // std::int32_t; inside braces, a conversion from one to the other that is not a constant would
  // not compile.
  const std::size_t most = kCapacity;
  const std::int32_t limits[] = {INT32_MIN, INT32_MAX, -1'000'000'000};
  const std::int32_t at = kCapacity;
  // The version's name is part of a printed line, so each built kernel is tried: a longer name
  // makes a longer line.
  for (const kernels::Kernel& kernel : kernels::Built()) {
    // The two ticks lead to different words. On the 100 us clock the 999 ns below are too short to
    // be told and the line names the tick instead; on the 20 ns clock the time itself is printed.
    for (const auto tick :
         {std::chrono::nanoseconds(20), std::chrono::nanoseconds(100'000)}) {
      // A table in reverse order has an exchange for each pair, n * (n - 1) / 2, and its last
      // exchange comes in pass n - 1: for 3, 2, 1 that is 3 exchanges, the last in pass 2. The
      // product is taken in 64 bits so that it does not depend on the width of std::size_t.
      texts.push_back(StepText(step::SortEnd{
          most, std::uint64_t{most} * (most - 1) / 2, most - 1,
          std::chrono::nanoseconds(999'999'999'999), tick, kernel.name}));
      // One exchange in pass 1 leaves the longest run of idle passes after an exchange, 2..n, and
      // with it the largest saving that can be told beside a last exchange.
      texts.push_back(StepText(step::SortEnd{
          most, 1, 1, std::chrono::nanoseconds(999), tick, kernel.name}));
      // The last exchange in pass most - 3 leaves most - 2..most idle, a range with two large
      // ends, and still a saving to tell. With most - 1, as above, only one pass is left over and
      // the line about the saving is not printed.
      for (const std::size_t q : {std::size_t{10'000}, most - 3}) {
        texts.push_back(StepText(step::SortEnd{
            most, std::uint64_t{most} * 1000, q,
            std::chrono::nanoseconds(123'456'789'012), tick, kernel.name}));
      }
    }
  }
  // Positions count from 1, so the first number is at Tab + 1, and that is the pointer the events
  // are given.
  texts.push_back(StepText(step::Sort{most, Tab + 1}));
  texts.push_back(StepText(step::Sketch{true, 3, limits}));
  // A group is a first pass, a last pass and a number of exchanges, and 0 there marks passes
  // without any. These two give the sentence with two ranges, 1..most - 2 with exchanges and most
  // - 1..most without, so three of its four numbers are large.
  const PassGroup groups[] = {{1, most - 2, 1}, {most - 1, most, 0}};
  texts.push_back(StepText(step::PassExchanges{groups}));
  // An empty range is one whose start is one above its end, here at..at - 1. The flag says so, and
  // the middle and its value are 0 because an empty range has no middle.
  texts.push_back(StepText(
      step::Call{21, at, at - 1, INT32_MIN, true, 0, 0, most, Tab + 1}));
  // The pairs of value and sought number cover the three outcomes of a comparison: INT32_MIN
  // against INT32_MIN is equal, INT32_MIN against 1 is smaller, and INT32_MAX against 1 is
  // greater. Each outcome has its own wording, so each needs its own check of the width.
  for (const std::int32_t value : {INT32_MIN, INT32_MAX}) {
    for (const std::int32_t sought : {INT32_MIN, INT32_MAX, 1}) {
      texts.push_back(StepText(
          step::Call{20, at - 1, at, sought, false, at, value, most, Tab + 1}));
    }
  }
  // The table's values at the limits, for the neighbours of an absent one.
  static std::int32_t extremes[kCapacity];
  // Alternating the limits makes two neighbouring positions hold one of each, whatever the parity
  // of the position, so a place between two numbers is told with two wide values. INT32_MAX - 1
  // keeps INT32_MAX itself out of the table. The order does not matter here, as the results are
  // made by hand and no search runs over this array.
  for (std::size_t i = 0; i < most; ++i) {
    extremes[i] = i % 2 == 0 ? INT32_MIN : INT32_MAX - 1;
  }
  for (const std::int32_t sought : {INT32_MIN, INT32_MAX}) {
    // A found number that stands at 1..at, the widest range of equal ones, after 21 calls and 20
    // middles.
    texts.push_back(StepText(
        step::Result{at, 1, at, 21, 20, sought, at, most, most, extremes}));
    // The three places give the three wordings for an absent number: 1 is before the first, at - 1
    // is between two, and at + 1 is after the last.
    for (const std::int32_t insert_at : {1, at - 1, at + 1}) {
      texts.push_back(StepText(step::Result{-1, -1, -1, 21, 20, sought,
                                            insert_at, most, most, extremes}));
    }
  }
  // The checks wait until the texts are gathered, so the random tables and the hand-made events go
  // through the same three. An empty line would pass them; SayWhereTheViewChanges is the test that
  // looks for one.
  for (const std::string& text : texts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // The texts come without the lead that the console puts before each line, so its length is
      // added here.
      EXPECT_LE(kStepLead.size() + line.size(), kStepColumns) << line;
      EXPECT_FALSE(line.ends_with(' ')) << line;
      // Only printable ASCII keeps the check above honest: there one byte is one column. A letter
      // outside it takes several bytes in UTF-8, and size() would then no longer count columns.
      // Such bytes fail here whether char is signed, when they are negative, or unsigned, when
      // they are above '~'.
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
        return c >= ' ' && c <= '~';
      })) << line;
    }
  }
}

// Returns the console's lines, leads included, for one sort and one search. WithoutTime puts T for
// the measured time and leaves out the notes that go with it, since the measurement differs from
// run to run and the text could not be compared whole.
std::string ConsoleOf(const std::vector<std::int32_t>& values,
                      std::int32_t sought) {
  // The table has to be filled first: SortAndSearch is given only the sought number and works on
  // the shared table. As each call fills it anew, the cases of a test do not depend on their
  // order.
  SetTable(values);
  return WithoutTime(SortAndSearch(sought).console);
}

TEST(Steps, ShowEachComparisonOfASmallTableAndTheSearchOverIt) {
  // The last exchange of pass 1 is at positions 2 and 3, which proves only position 3 to be in
  // place, although 1 2 3 is already sorted; pass 2 finds that out. It exchanges nothing, so
  // stopping there would spare the 2 comparisons of pass 3. Before pass p the last p - 1 numbers
  // are in place, which makes 0 + 1 + 2 = 3 needless comparisons out of 6. The sought 3 was typed
  // first, hence 1 number for the linear search.
  EXPECT_EQ(
      ConsoleOf({3, 1, 2}, 3),
      "| sortowanie babelkowe: n = 3\n"
      "| przebiegow: 3, porownan w kazdym: 2\n"
      "| liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
      "wieksza\n"
      "| po przebiegu: * = pozycja objeta zamiana, [ = odtad wszystko na "
      "miejscu\n"
      "| pozycja:    1  2  3\n"
      "| Tab:        3  1  2\n"
      "| przebieg 1 z 3:\n"
      "|   Tab[1] = 3 >  Tab[2] = 1: zamiana\n"
      "|   Tab[2] = 3 >  Tab[3] = 2: zamiana\n"
      "| po przebiegu 1 (zamian: 2), na miejscu od pozycji 3:\n"
      "|             1* 2*[3*\n"
      "| przebieg 2 z 3:\n"
      "|   Tab[1] = 1 <= Tab[2] = 2: bez zamiany\n"
      "|   Tab[2] = 2 <= Tab[3] = 3: bez zamiany\n"
      "| po przebiegu 2 (zamian: 0): tablica uporzadkowana\n"
      "| przebieg 3 z 3:\n"
      "|   Tab[1] = 1 <= Tab[2] = 2: bez zamiany\n"
      "|   Tab[2] = 2 <= Tab[3] = 3: bez zamiany\n"
      "| po przebiegu 3 (zamian: 0): tablica uporzadkowana\n"
      "| przebiegow: 3, porownan: 6, zamian: 2\n"
      "| zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)\n"
      "| ostatnia zamiana w przebiegu 1\n"
      "| przebiegi 2..3 juz nic nie zmieniaja\n"
      "| zatrzymanie po przebiegu bez zamian oszczedziloby porownan: 2\n"
      "| przed przebiegiem p ostatnich p - 1 liczb stoi juz na miejscu, a i "
      "tak\n"
      "| sie je porownuje: porownan z nimi 3 z 6\n"
      "| (petla do n - p zamiast do n - 1 pominelaby je)\n"
      "| czas sortowania: T\n"
      "| pozycja:    1  2  3\n"
      "| Tab:        1  2  3\n"
      "| wywolanie 1: wyszukanie(1, 3, 3)\n"
      "|   (poczatek = 1, koniec = 3, szukana = 3)\n"
      "| przedzial:  -  ^  -\n"
      "|   srodek = (1+3) div 2 = 2\n"
      "|   Tab[2] = 2 < szukana liczba 3\n"
      "|   szukamy dalej w przedziale 3..3, na prawo od srodka\n"
      "| wywolanie 2: wyszukanie(3, 3, 3)\n"
      "| przedzial:        ^\n"
      "|   srodek = (3+3) div 2 = 3\n"
      "|   Tab[3] = 3 = szukana liczba: znaleziono\n"
      "| wyszukanie zwraca 3: liczba 3 stoi na pozycji 3\n"
      "| wywolanie 2 zwraca 3 -> wywolanie 1\n"
      "| wywolanie 1 zwraca 3 -> program\n"
      "| sprawdzone srodki: 2, najwiecej dla n = 3: [log2 3] + 1 = 2\n"
      "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
      "liczb: 1\n"
      "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
      "sortowania)\n");
}

// The whole story of the smallest tables, where most of it has nothing to
// tell: no table, one number (found and not), two, and a table reversed.
TEST(Steps, TellTheSmallestTablesWhole) {
  // One number's sort, the same whether it is then found or not.
  const std::string one_sorted =
      "| sortowanie babelkowe: n = 1\n"
      "| przebiegow: 1, porownan w kazdym: 0\n"
      "| liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
      "wieksza\n"
      "| po przebiegu: * = pozycja objeta zamiana, [ = odtad wszystko na "
      "miejscu\n"
      "| pozycja:    1\n"
      "| Tab:        5\n"
      "| przebieg 1 z 1:\n"
      "| po przebiegu 1 (zamian: 0): tablica uporzadkowana\n"
      "| przebiegow: 1, porownan: 0, zamian: 0\n"
      "| zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)\n"
      "| nie bylo zadnej zamiany: liczby byly juz uporzadkowane\n"
      "| czas sortowania: T\n"
      "| pozycja:    1\n"
      "| Tab:        5\n";
  // The whole console is compared, so a line added, lost or moved fails the test. The text is a
  // std::string because two of the cases are joined from one_sorted and a literal. The empty table
  // has neither a time nor a linear search to tell, and a single number has no comparison, so the
  // lines about needless ones are missing too.
  const struct {
    std::vector<std::int32_t> values;
    std::int32_t sought;
    // In the table 7, 3 the search for 3 shows both ways of counting: sorted, it is at position 1
    // and the first middle (1 + 2) div 2 finds it, while a linear search of the numbers as typed
    // passes 7 first and checks 2.
    std::string text;
  } cases[] = {
      {{},
       5,
       "| sortowanie babelkowe: n = 0\n"
       "| przebiegow: 0, porownan w kazdym: 0\n"
       "| przebiegow: 0, porownan: 0, zamian: 0\n"
       "| zbior jest pusty: nie bylo czego sortowac\n"
       "| wywolanie 1: wyszukanie(1, 0, 5)\n"
       "|   (poczatek = 1, koniec = 0, szukana = 5)\n"
       "|   przedzial 1..0 jest pusty: tu liczby nie ma\n"
       "| wyszukanie zwraca -1 (nie ma): liczby 5 nie ma w zbiorze\n"
       "| zbior jest pusty\n"
       "| wywolanie 1 zwraca -1 -> program\n"
       "| sprawdzone srodki: 0 (pusty przedzial nie ma srodka)\n"},
      {{5},
       5,
       one_sorted +
           "| wywolanie 1: wyszukanie(1, 1, 5)\n"
           "|   (poczatek = 1, koniec = 1, szukana = 5)\n"
           "| przedzial:  ^\n"
           "|   srodek = (1+1) div 2 = 1\n"
           "|   Tab[1] = 5 = szukana liczba: znaleziono\n"
           "| wyszukanie zwraca 1: liczba 5 stoi na pozycji 1\n"
           "| wywolanie 1 zwraca 1 -> program\n"
           "| sprawdzone srodki: 1, najwiecej dla n = 1: [log2 1] + 1 = 1\n"
           "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
           "liczb: 1\n"
           "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
           "sortowania)\n"},
      {{5},
       7,
       one_sorted +
           "| wywolanie 1: wyszukanie(1, 1, 7)\n"
           "|   (poczatek = 1, koniec = 1, szukana = 7)\n"
           "| przedzial:  ^\n"
           "|   srodek = (1+1) div 2 = 1\n"
           "|   Tab[1] = 5 < szukana liczba 7\n"
           "|   szukamy dalej w przedziale 2..1, na prawo od srodka: pusty\n"
           "| wywolanie 2: wyszukanie(2, 1, 7)\n"
           "|   przedzial 2..1 jest pusty: tu liczby nie ma\n"
           "| wyszukanie zwraca -1 (nie ma): liczby 7 nie ma w zbiorze\n"
           "| jej miejsce: pozycja 2, za ostatnia liczba (5)\n"
           "| wywolanie 2 zwraca -1 -> wywolanie 1\n"
           "| wywolanie 1 zwraca -1 -> program\n"
           "| sprawdzone srodki: 1, najwiecej dla n = 1: [log2 1] + 1 = 1\n"
           "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
           "liczb: 1\n"
           "| (po kolei wszystkie, bo tej liczby nie ma; bez sortowania)\n"},
      {{7, 3},
       3,
       "| sortowanie babelkowe: n = 2\n"
       "| przebiegow: 2, porownan w kazdym: 1\n"
       "| liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
       "wieksza\n"
       "| po przebiegu: * = pozycja objeta zamiana, [ = odtad wszystko na "
       "miejscu\n"
       "| pozycja:    1  2\n"
       "| Tab:        7  3\n"
       "| przebieg 1 z 2:\n"
       "|   Tab[1] = 7 >  Tab[2] = 3: zamiana\n"
       "| po przebiegu 1 (zamian: 1), cala tablica na miejscu:\n"
       "|            [3* 7*\n"
       "| przebieg 2 z 2:\n"
       "|   Tab[1] = 3 <= Tab[2] = 7: bez zamiany\n"
       "| po przebiegu 2 (zamian: 0): tablica uporzadkowana\n"
       "| przebiegow: 2, porownan: 2, zamian: 1\n"
       "| zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)\n"
       "| ostatnia zamiana w przebiegu 1\n"
       "| przebieg 2 juz nic nie zmienia\n"
       "| przed przebiegiem p ostatnich p - 1 liczb stoi juz na miejscu, a i "
       "tak\n"
       "| sie je porownuje: porownan z nimi 1 z 2\n"
       "| (petla do n - p zamiast do n - 1 pominelaby je)\n"
       "| czas sortowania: T\n"
       "| pozycja:    1  2\n"
       "| Tab:        3  7\n"
       "| wywolanie 1: wyszukanie(1, 2, 3)\n"
       "|   (poczatek = 1, koniec = 2, szukana = 3)\n"
       "| przedzial:  ^  -\n"
       "|   srodek = (1+2) div 2 = 1\n"
       "|   Tab[1] = 3 = szukana liczba: znaleziono\n"
       "| wyszukanie zwraca 1: liczba 3 stoi na pozycji 1\n"
       "| wywolanie 1 zwraca 1 -> program\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 2: [log2 2] + 1 = 2\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 2\n"
       "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
       "sortowania)\n"},
      {{3, 2, 1},
       2,
       "| sortowanie babelkowe: n = 3\n"
       "| przebiegow: 3, porownan w kazdym: 2\n"
       "| liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
       "wieksza\n"
       "| po przebiegu: * = pozycja objeta zamiana, [ = odtad wszystko na "
       "miejscu\n"
       "| pozycja:    1  2  3\n"
       "| Tab:        3  2  1\n"
       "| przebieg 1 z 3:\n"
       "|   Tab[1] = 3 >  Tab[2] = 2: zamiana\n"
       "|   Tab[2] = 3 >  Tab[3] = 1: zamiana\n"
       "| po przebiegu 1 (zamian: 2), na miejscu od pozycji 3:\n"
       "|             2* 1*[3*\n"
       "| przebieg 2 z 3:\n"
       "|   Tab[1] = 2 >  Tab[2] = 1: zamiana\n"
       "|   Tab[2] = 2 <= Tab[3] = 3: bez zamiany\n"
       "| po przebiegu 2 (zamian: 1), cala tablica na miejscu:\n"
       "|            [1* 2* 3\n"
       "| przebieg 3 z 3:\n"
       "|   Tab[1] = 1 <= Tab[2] = 2: bez zamiany\n"
       "|   Tab[2] = 2 <= Tab[3] = 3: bez zamiany\n"
       "| po przebiegu 3 (zamian: 0): tablica uporzadkowana\n"
       "| przebiegow: 3, porownan: 6, zamian: 3\n"
       "| zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)\n"
       "| ostatnia zamiana w przebiegu 2\n"
       "| przebieg 3 juz nic nie zmienia\n"
       "| przed przebiegiem p ostatnich p - 1 liczb stoi juz na miejscu, a i "
       "tak\n"
       "| sie je porownuje: porownan z nimi 3 z 6\n"
       "| (petla do n - p zamiast do n - 1 pominelaby je)\n"
       "| czas sortowania: T\n"
       "| pozycja:    1  2  3\n"
       "| Tab:        1  2  3\n"
       "| wywolanie 1: wyszukanie(1, 3, 2)\n"
       "|   (poczatek = 1, koniec = 3, szukana = 2)\n"
       "| przedzial:  -  ^  -\n"
       "|   srodek = (1+3) div 2 = 2\n"
       "|   Tab[2] = 2 = szukana liczba: znaleziono\n"
       "| wyszukanie zwraca 2: liczba 2 stoi na pozycji 2\n"
       "| wywolanie 1 zwraca 2 -> program\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 3: [log2 3] + 1 = 2\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 2\n"
       "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
       "sortowania)\n"},
  };
  for (const auto& c : cases) {
    // The expectation below does not stop the loop, so the trace is what tells which case a
    // failure belongs to.
    SCOPED_TRACE(testing::Message()
                 << c.values.size() << " numbers, sought " << c.sought);
    EXPECT_EQ(ConsoleOf(c.values, c.sought), c.text);
  }
}

// The search's end: what the answer means, where an absent number would
// stand, the way back through the calls, and beside it a linear search of
// the numbers as typed, which finds an equal one where it was typed.
TEST(Steps, ShowTheSearchsEndInWords) {
  // Only the end of the console is pinned here. For 10 in 12, 8, 3, 19, 30 the sorted table is 3 8
  // 12 19 30. The middles are 3 (12, too large), 1 (3, too small) and 2 (8, too small), which
  // leaves 3..2, empty. That makes 4 calls for 3 middles, and the start of the empty range, 3, is
  // the place between 8 and 12.
  const struct {
    const char* name;
    std::vector<std::int32_t> values;
    // In 7, 1, 7, 7 the sorted table is 1 7 7 7 and the first middle, (1 + 4) div 2 = 2, already
    // holds a 7, so the answer is 2 out of 2..4. In five equal numbers the first middle is 3, not
    // the first of them, while the linear search stops at position 1.
    std::int32_t sought;
    const char* tail;  // the console's last lines
  } cases[] = {
      {"equal values: the first middle that holds one",
       {7, 1, 7, 7},
       7,
       "|   Tab[2] = 7 = szukana liczba: znaleziono\n"
       "| wyszukanie zwraca 2; ta liczba stoi na pozycjach 2..4,\n"
       "| a wyszukiwanie zatrzymuje sie na pierwszym srodku, w ktorym ja "
       "znajdzie\n"
       "| wywolanie 1 zwraca 2 -> program\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 4: [log2 4] + 1 = 3\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 1\n"
       "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
       "sortowania)\n"},
      {"equal values: the binary search's middle, the linear's first",
       {5, 5, 5, 5, 5},
       5,
       "| wyszukanie zwraca 3; ta liczba stoi na pozycjach 1..5,\n"
       "| a wyszukiwanie zatrzymuje sie na pierwszym srodku, w ktorym ja "
       "znajdzie\n"
       "| wywolanie 1 zwraca 3 -> program\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 5: [log2 5] + 1 = 3\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 1\n"
       "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
       "sortowania)\n"},
      {"typed later than sorted: a linear search checks up to where it was "
       "typed",
       {9, 8, 1, 4},
       4,
       "| wyszukanie zwraca 2: liczba 4 stoi na pozycji 2\n"
       "| wywolanie 1 zwraca 2 -> program\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 4: [log2 4] + 1 = 3\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 4\n"
       "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
       "sortowania)\n"},
      {"below every value: the range left is empty, the place before all",
       {5},
       1,
       "|   Tab[1] = 5 > szukana liczba 1\n"
       "|   szukamy dalej w przedziale 1..0, na lewo od srodka: pusty\n"
       "| wywolanie 2: wyszukanie(1, 0, 1)\n"
       "|   przedzial 1..0 jest pusty: tu liczby nie ma\n"
       "| wyszukanie zwraca -1 (nie ma): liczby 1 nie ma w zbiorze\n"
       "| jej miejsce: pozycja 1, przed pierwsza liczba (5)\n"
       "| wywolanie 2 zwraca -1 -> wywolanie 1\n"
       "| wywolanie 1 zwraca -1 -> program\n"
       "| sprawdzone srodki: 1, najwiecej dla n = 1: [log2 1] + 1 = 1\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 1\n"
       "| (po kolei wszystkie, bo tej liczby nie ma; bez sortowania)\n"},
      {"above every value: the place after the last",
       {10, 20, 30},
       40'000,
       "| wyszukanie zwraca -1 (nie ma): liczby 40 000 nie ma w zbiorze\n"
       "| jej miejsce: pozycja 4, za ostatnia liczba (30)\n"
       "| wywolanie 3 zwraca -1 -> wywolanie 2\n"
       "| wywolanie 2 zwraca -1 -> wywolanie 1\n"
       "| wywolanie 1 zwraca -1 -> program\n"
       "| sprawdzone srodki: 2, najwiecej dla n = 3: [log2 3] + 1 = 2\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 3\n"
       "| (po kolei wszystkie, bo tej liczby nie ma; bez sortowania)\n"},
      {"between two values: the place after the smaller",
       {12, 8, 3, 19, 30},
       10,
       "| wyszukanie zwraca -1 (nie ma): liczby 10 nie ma w zbiorze\n"
       "| jej miejsce: pozycja 3, miedzy 8 a 12\n"
       "| wywolanie 4 zwraca -1 -> wywolanie 3\n"
       "| wywolanie 3 zwraca -1 -> wywolanie 2\n"
       "| wywolanie 2 zwraca -1 -> wywolanie 1\n"
       "| wywolanie 1 zwraca -1 -> program\n"
       "| sprawdzone srodki: 3, najwiecej dla n = 5: [log2 5] + 1 = 3\n"
       "| wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
       "liczb: 5\n"
       "| (po kolei wszystkie, bo tej liczby nie ma; bez sortowania)\n"},
      {"an empty table",
       {},
       5,
       "| przebiegow: 0, porownan: 0, zamian: 0\n"
       "| zbior jest pusty: nie bylo czego sortowac\n"
       "| wywolanie 1: wyszukanie(1, 0, 5)\n"
       "|   (poczatek = 1, koniec = 0, szukana = 5)\n"
       "|   przedzial 1..0 jest pusty: tu liczby nie ma\n"
       "| wyszukanie zwraca -1 (nie ma): liczby 5 nie ma w zbiorze\n"
       "| zbior jest pusty\n"
       "| wywolanie 1 zwraca -1 -> program\n"
       "| sprawdzone srodki: 0 (pusty przedzial nie ma srodka)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = ConsoleOf(c.values, c.sought);
    // Matching at the end, not just somewhere, also pins that nothing follows the tail.
    // EXPECT_TRUE would print only the truth value, so the whole console is added to the message.
    EXPECT_TRUE(shown.ends_with(c.tail)) << shown;
  }
}

// Where the view changes with n: the note that comparisons are shown only
// up to 10 numbers, and the whole table in place once the tail reaches
// position 2.
TEST(Steps, SayWhereTheViewChanges) {
  // Eleven is the first size above the limit of 10 for written-out comparisons, and the numbers
  // run from 11 down to 1.
  std::vector<std::int32_t> eleven(11);
  for (std::size_t i = 0; i < eleven.size(); ++i) {
    eleven[i] = static_cast<std::int32_t>(11 - i);
  }
  const struct {
    std::vector<std::int32_t> values;
    // A part of the console to look for, not necessarily a whole line, so that an absent note is
    // caught by its beginning alone.
    const char* line;
    // Whether that part must be there. At 21 numbers the note about comparisons must be gone as
    // well, since it promises a table after each pass and those end at 20. In 2, 1, 3 the only
    // exchange is at positions 1 and 2: all from position 2 on is in place, and so position 1 is
    // too. In 3, 1, 2 the last exchange is at 2 and 3, which proves only position 3.
    bool shown;
  } cases[] = {
      {eleven,
       "| (porownania pokazane tylko do n = 10; tu tablica po kazdym "
       "przebiegu)\n",
       true},
      {{2, 1}, "| (porownania pokazane tylko do n = 10", false},
      {std::vector<std::int32_t>(21, 4), "| (porownania pokazane", false},
      {{2, 1, 3},
       "| po przebiegu 1 (zamian: 1), cala tablica na miejscu:\n"
       "|            [1* 2* 3\n",
       true},
      {{3, 1, 2}, "cala tablica na miejscu", false},
  };
  for (const auto& c : cases) {
    const std::string shown = ConsoleOf(c.values, 1);
    // Comparing the two truth values lets one expectation serve the parts that must appear and
    // those that must not.
    EXPECT_EQ(shown.find(c.line) != std::string::npos, c.shown)
        << c.line << "\n"
        << shown;
  }
  // Wide values wrap the rows: each part of the range goes under its
  // positions, and a part with nothing of the range is no empty line.
  std::vector<std::int32_t> wide;
  // Each value takes 13 characters with its digits grouped, so a cell is 15 columns wide and four
  // fit on a line: nine numbers make parts of 4, 4 and 1. The sought 5 is below them all, so after
  // the middle 5 the second call has 1..4, which lies wholly within the first part.
  for (std::int32_t i = 0; i < 9; ++i) wide.push_back(INT32_MAX - i * 1000);
  const std::string shown = ConsoleOf(wide, 5);
  // A lead with nothing after it is what an empty part of the range would look like.
  EXPECT_EQ(shown.find("| \n"), std::string::npos) << shown;
  // The table's row is wrapped, so the range is shown with the positions above it; the same call
  // on an unwrapped row goes without them.
  EXPECT_NE(shown.find("| wywolanie 2: wyszukanie(1, 4, 5)\n"
                       "| pozycja:                1              2"),
            std::string::npos)
      << shown;
}

TEST(Steps, ShowTheTableOfEveryPassInColumnsThatWrap) {
  // More values than the comparisons are shown for: the passes' tables
  // only, in cells as wide as the widest value, the parts of a wrapped row
  // together.
  std::vector<std::int32_t> values(11);
  // The events of this test are made by hand and only turned into text: no sort runs, the values
  // stay in this order and the lines have no lead.
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<std::int32_t>(i) * 100;
  }
  // The two limits set the width of a cell. The widest, -2 147 483 648, has 14 characters, and
  // with a gap of 2 a cell is 16 columns; after a label of 10 the fourth ends at column 74 and a
  // fifth would end at 90. The widest value is the last one, so the width has to be found from the
  // whole table before the first part is printed.
  values[0] = INT32_MAX;
  values[10] = INT32_MIN;
  SetTable(values);
  // The members are the pass, its exchanges, the position from which all is in place, the size,
  // the numbers and a mask of the positions touched. 0x7ff has its eleven low bits set, one for
  // each position, and so eleven stars are shown. The bracket goes before position 10, in the
  // middle of the last part.
  EXPECT_EQ(StepText(step::PassEnd{1, 10, 10, 11, Tab + 1, 0x7ff}),
            "po przebiegu  1 (zamian: 10), na miejscu od pozycji 10:\n"
            "             2 147 483 647*            100*            200*      "
            "      300*\n"
            "                       400*            500*            600*      "
            "      700*\n"
            "                       800*[           900* -2 147 483 648*");
  // The first lines of this text, about the size and the passes, are left to other tests; only the
  // wrapped rows are compared.
  const std::string start = StepText(step::Sort{11, Tab + 1});
  EXPECT_TRUE(start.ends_with(
      "pozycja:                 1               2               3           "
      "    4\n"
      "Tab:         2 147 483 647             100             200           "
      "  300\n"
      "pozycja:                 5               6               7           "
      "    8\n"
      "Tab:                   400             500             600           "
      "  700\n"
      "pozycja:                 9              10              11\n"
      "Tab:                   800             900  -2 147 483 648"))
      << start;
}

TEST(Steps, ExplainALargeTablesTotalsAndTime) {
  using std::chrono::nanoseconds;
  // The sort's end for 100 000 numbers with the counts held fixed, so that a call varies only the
  // time and the clock's tick.
  const auto end = [](nanoseconds took, nanoseconds tick) {
    return StepText(
        step::SortEnd{100'000, 2'494'636'470, 99'000, took, tick, "avx2"});
  };
  EXPECT_EQ(StepText(step::Sort{100'000, Tab + 1}),
            "sortowanie babelkowe: n = 100 000\n"
            "przebiegow: 100 000, porownan w kazdym: 99 999\n"
            "(tablica po kazdym przebiegu tylko do n = 20)");
  // The comparisons are 100 000 * 99 999 = 9 999 900 000, more than 32 bits hold, and half of them
  // are with numbers already in place. After the last exchange in pass 99 000, pass 99 001 would
  // show the order, so 999 passes of 99 999 comparisons are spared: 99 899 001. The time of 1 234
  // 567 890 ns over all comparisons gives 0,12 ns each.
  EXPECT_EQ(
      end(nanoseconds(1'234'567'890), nanoseconds(20)),
      "przebiegow: 100 000, porownan: 9 999 900 000, zamian: 2 494 636 "
      "470\n"
      "zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)\n"
      "ostatnia zamiana w przebiegu 99 000\n"
      "przebiegi 99 001..100 000 juz nic nie zmieniaja\n"
      "zatrzymanie po przebiegu bez zamian oszczedziloby porownan: "
      "99 899 001\n"
      "przed przebiegiem p ostatnich p - 1 liczb stoi juz na miejscu, a i "
      "tak\n"
      "sie je porownuje: porownan z nimi 4 999 950 000 z 9 999 900 "
      "000\n"
      "(petla do n - p zamiast do n - 1 pominelaby je)\n"
      "czas sortowania: 1,23 s\n"
      "na jedno porownanie: 0,12 ns (1 ns = 0,000 000 001 s)\n"
      "(wersja sortowania dla tego procesora: avx2)\n"
      "(przy tylu liczbach takze na kilku watkach, jesli procesor ma "
      "kilka rdzeni)");
  // The time to three digits at most, in the unit that reads best,
  // explained; per comparison from a thousand numbers, below that the cost
  // of starting said; on a clock too coarse for it, only that.
  const struct {
    std::size_t n;
    // Rounding comes before the choice of the unit: 999 600 ns to three digits would be 1000 us,
    // so it reads 1,00 ms. Seconds are the largest unit, which is why 12 345,678 s is shown as 12
    // 346 s.
    nanoseconds took;
    // On a coarse clock a time needs at least 100 ticks to be shown: with a tick of 100 us, 9,9 ms
    // is 99 ticks and too short, while 10 ms is exactly 100 and is printed. A tick of 20 ns is not
    // coarse, so 999 ns is printed although it is under 50 ticks.
    nanoseconds tick;
    const char* shown;  // the lines from the time on
  } times[] = {
      {20, nanoseconds(999), nanoseconds(20),
       "czas sortowania: 999 ns (1 ns = 0,000 000 001 s)\n"
       "(przy tak malym n to glownie koszt uruchomienia sortowania)\n"},
      {100'000, nanoseconds(999'600), nanoseconds(20),
       "czas sortowania: 1,00 ms (1 ms = 0,001 s)\n"},
      {100'000, nanoseconds(48'260), nanoseconds(20),
       "czas sortowania: 48,3 us (1 us = 0,000 001 s)\n"},
      {100'000, nanoseconds(126'861'000), nanoseconds(20),
       "czas sortowania: 127 ms (1 ms = 0,001 s)\n"},
      {100'000, nanoseconds(12'045'000'000), nanoseconds(20),
       "czas sortowania: 12,0 s\n"
       "na jedno porownanie: 1,20 ns (1 ns = 0,000 000 001 s)\n"},
      {999'999, nanoseconds(12'345'678'000'000), nanoseconds(20),
       "czas sortowania: 12 346 s\n"
       "na jedno porownanie: 12,3 ns (1 ns = 0,000 000 001 s)\n"},
      {999, nanoseconds(109'067), nanoseconds(20),
       "czas sortowania: 109 us (1 us = 0,000 001 s)\n"
       "(przy tak malym n to glownie koszt uruchomienia sortowania)"},
      {1'000, nanoseconds(1'000'000), nanoseconds(20),
       "czas sortowania: 1,00 ms (1 ms = 0,001 s)\n"
       "na jedno porownanie: 1,00 ns (1 ns = 0,000 000 001 s)\n"},
      // A clock of 1 us already counts as coarse, and its tick reads in us;
      // of 1 ms, in ms.
      {100'000, nanoseconds(99'999), nanoseconds(1'000),
       "czas sortowania: za krotki dla zegara, ktory tyka tu co 1 us"},
      {100'000, nanoseconds(99'999'999), nanoseconds(1'000'000),
       "czas sortowania: za krotki dla zegara, ktory tyka tu co 1 ms"},
      {100'000, nanoseconds(9'900'000), nanoseconds(100'000),
       "czas sortowania: za krotki dla zegara, ktory tyka tu co 100 us"},
      {100'000, nanoseconds(10'000'000), nanoseconds(100'000),
       "czas sortowania: 10,0 ms (1 ms = 0,001 s)\n"},
  };
  for (const auto& t : times) {
    const std::string text = StepText(
        step::SortEnd{t.n, 2'494'636'470, 99'000, t.took, t.tick, "avx2"});
    const std::size_t at = text.find("czas sortowania: ");
    // This has to stop the test at once: substr at npos would throw std::out_of_range and hide the
    // text that explains the failure.
    ASSERT_NE(at, std::string::npos) << text;
    // Only the beginning is compared, so a case can end before the notes that would follow; those
    // are pinned by the next table.
    EXPECT_TRUE(text.substr(at).starts_with(t.shown)) << text;
  }
  // What the time is of, only where it tells something: the loop shown is
  // not what was timed, the version for a time per comparison, the threads
  // for a table large enough to have them.
  const struct {
    // The sizes stand on both sides of each change: the loop is mentioned at 2 and 20 but not at 1
    // or 21, the time per comparison and the version are there at 1 000, and the threads come in
    // between 4 999 and 5 000.
    std::size_t n;
    const char* after;  // the lines after the time's first
  } notes[] = {
      {1, "(przy tak malym n to glownie koszt uruchomienia sortowania)"},
      {2,
       "(przy tak malym n to glownie koszt uruchomienia sortowania)\n"
       "zmierzono szybka wersje tego samego sortowania, nie petle pokazana "
       "wyzej"},
      {20,
       "(przy tak malym n to glownie koszt uruchomienia sortowania)\n"
       "zmierzono szybka wersje tego samego sortowania, nie petle pokazana "
       "wyzej"},
      {21, "(przy tak malym n to glownie koszt uruchomienia sortowania)"},
      {1'000,
       "na jedno porownanie: 1,00 ns (1 ns = 0,000 000 001 s)\n"
       "(wersja sortowania dla tego procesora: avx2)"},
      {4'999,
       "na jedno porownanie: 0,040 ns (1 ns = 0,000 000 001 s)\n"
       "(wersja sortowania dla tego procesora: avx2)"},
      {5'000,
       "na jedno porownanie: 0,040 ns (1 ns = 0,000 000 001 s)\n"
       "(wersja sortowania dla tego procesora: avx2)\n"
       "(przy tylu liczbach takze na kilku watkach, jesli procesor ma kilka "
       "rdzeni)"},
  };
  for (const auto& note : notes) {
    // With 999 000 ns the time's first line is the same for each size, so the table holds only
    // what comes after it. Divided by 1 000 * 999 comparisons it is 1,00 ns each; by 5 000 * 4 999
    // it is 0,040 ns.
    const std::string text = StepText(step::SortEnd{
        note.n, 0, 0, nanoseconds(999'000), nanoseconds(20), "avx2"});
    // Matching at the end pins the notes as complete: one more line after them would fail. The
    // first operand is made a std::string because two character pointers cannot be added.
    EXPECT_TRUE(text.ends_with(
        std::string("czas sortowania: 999 us (1 us = 0,000 001 s)\n") +
        note.after))
        << text;
  }
  // The least number stands in the middle, so it has to be searched for and cannot be taken from
  // an end. The flag false chooses the words for before the sort.
  const std::int32_t values[] = {5, INT32_MIN, 7};
  EXPECT_EQ(StepText(step::Sketch{false, 3, values}),
            "przed sortowaniem: najmniejsza liczba -2 147 483 648, najwieksza "
            "7");
  // The cases differ in their wording: no exchange at all, a single pass or a range with
  // exchanges, and a single pass or a range without. Neighbouring groups with exchanges are told
  // as one range, so 1..500 000 and 500 001..999 998 become 1..999 998.
  const struct {
    std::vector<PassGroup> groups;
    const char* shown;
  } by_pass[] = {
      {{{1, 30, 0}}, "zamiany w przebiegach: zadnej"},
      {{{1, 1, 12}, {2, 30, 0}},
       "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim\n"
       "zamiany tylko w przebiegu 1; przebiegi 2..30 bez zamian"},
      {{{1, 1, 2}, {2, 2, 1}, {3, 3, 0}},
       "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim\n"
       "zamiany w przebiegach 1..2; przebieg 3 bez zamian"},
      {{{1, 500'000, 9}, {500'001, 999'998, 3}, {999'999, 999'999, 0}},
       "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim\n"
       "zamiany w przebiegach 1..999 998; przebieg 999 999 bez zamian"},
  };
  for (const auto& b : by_pass) {
    EXPECT_EQ(StepText(step::PassExchanges{b.groups}), b.shown);
  }
}

// Whole lines of tables of 10 to 21 numbers, one to four digits and
// negatives: every column's width is pinned (positions, values, the pass
// number, the slots and values of a comparison, the exchanges after a
// pass), and 20 is the last size with pass tables and the search's range.
TEST(Steps, LineUpTablesOfTenToTwentyOneNumbers) {
  // Twenty numbers from 20 down to 1, the largest table whose passes are shown. In pass 1 the 20
  // moves through the whole table, which gives 19 exchanges and only position 20 in place.
  std::vector<std::int32_t> twenty(20);
  for (std::size_t i = 0; i < twenty.size(); ++i) {
    twenty[i] = static_cast<std::int32_t>(20 - i);
  }
  std::vector<std::int32_t> twenty_one = twenty;
  // One number more takes the table past the limit, so the same values lose their pass tables,
  // their positions and the search's range.
  twenty_one.push_back(-1);
  std::vector<std::int32_t> sixteen(16);
  for (std::size_t i = 0; i < sixteen.size(); ++i) {
    sixteen[i] = static_cast<std::int32_t>(16 - i);
  }
  const struct {
    std::vector<std::int32_t> values;
    // An entry may hold two lines, which then must follow each other directly: for sixteen numbers
    // this shows that no row of positions comes between the call and its range. Sixteen cells of 4
    // columns after the 12 of lead and label end at column 76, and the middle (1 + 16) div 2 = 8
    // is under the eighth cell.
    std::vector<const char*> lines;   // whole lines, shown
    // These are matched from a line's beginning only, so that one entry rules out each line that
    // starts so, whatever its numbers.
    std::vector<const char*> absent;  // starts of lines, not shown
  } cases[] = {
      // One digit each, but positions of two: the cells are as wide as
      // the widest of both.
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 1},
       {"| pozycja:     1   2   3   4   5   6   7   8   9  10",
        "| Tab:         1   2   3   4   5   6   7   8   9   1",
        "|   Tab[ 9] =  9 >  Tab[10] =  1: zamiana",
        "|              1   2   3   4   5   6   7   8   1*[ 9*"},
       {}},
      {{12, -5, 7, 300, 1, -44, 9, 8, 2, 1000},
       {"| pozycja:       1     2     3     4     5     6     7     8     9 "
        "   10",
        "| Tab:          12    -5     7   300     1   -44     9     8     2 "
        " 1000",
        "| przebieg  1 z 10:", "|   Tab[ 1] =   12 >  Tab[ 2] =   -5: zamiana",
        "|   Tab[ 9] =  300 <= Tab[10] = 1000: bez zamiany",
        "| po przebiegu  1 (zamian: 7), na miejscu od pozycji 9:",
        "|               -5*    7*   12*    1*  -44*    9*    8*    2*[ 300* "
        "1000",
        "| po przebiegu 10 (zamian: 0): tablica uporzadkowana"},
       {"| (porownania pokazane"}},
      {{12, -5, 7, 300, 1, -44, 9, 8, 2, 1000, 4},
       {"| (porownania pokazane tylko do n = 10; tu tablica po kazdym "
        "przebiegu)",
        "| po przebiegu  1 (zamian:  8), na miejscu od pozycji 11:",
        "|               -5*    7*   12*    1*  -44*    9*    8*    2*  300* "
        "   4*[1000*",
        "| po przebiegu  5 (zamian:  3), na miejscu od pozycji 7:",
        "|              -44*   -5*    1     2*    7*    4*[   8*    9    12   "
        "300  1000"},
       {"| przebieg  1 z", "|   Tab[ 1] ="}},
      // Sixteen cells of two digits fill a line: the range, unwrapped,
      // needs no positions of its own.
      {sixteen,
       {"|   (poczatek = 1, koniec = 16, szukana = 1)\n"
        "| przedzial:  --  --  --  --  --  --  --  ^^  --  --  --  --  --  --  "
        "--  --"},
       {}},
      {twenty,
       {"| po przebiegu  1 (zamian: 19), na miejscu od pozycji 20:",
        "| pozycja:     1   2   3   4   5   6   7   8   9  10  11  12  13  14  "
        "15  16",
        "| przedzial:  --  --  --  --  --  --  --  --  --  ^^  --  --  --  --  "
        "--  --",
        "| pozycja:    17  18  19  20"},
       {"| przebieg  1 z"}},
      {twenty_one,
       {"| (tablica po kazdym przebiegu tylko do n = 20)"},
       {"| po przebiegu ", "| przedzial:", "| pozycja:"}},
  };
  // A line between its line ends (GCC 12 warns falsely of chains of +).
  const auto framed = [](const char* text, bool end) {
    // The line end in front makes the match begin where a line begins, and the optional one behind
    // makes it end where the line ends; without it the text is only a line's start. The count and
    // the character are in parentheses because braces would make a string of two characters.
    std::string line(1, '\n');
    line.append(text);
    if (end) line.push_back('\n');
    return line;
  };
  for (const auto& c : cases) {
    // The console's first line has no line end before it, so one is added; otherwise a framed text
    // could not match that line.
    std::string shown(1, '\n');
    shown.append(ConsoleOf(c.values, 1));
    SCOPED_TRACE(shown);
    for (const char* line : c.lines) {
      EXPECT_NE(shown.find(framed(line, true)), std::string::npos) << line;
    }
    for (const char* start : c.absent) {
      EXPECT_EQ(shown.find(framed(start, false)), std::string::npos) << start;
    }
  }
}

// Thousands apart from 10 000 on and from -10 000 down: the sign is no
// digit.
TEST(Steps, GroupTheDigitsOfFiveOrMore) {
  // Both sides of the change are tried with both signs. -9999 is five characters long but has four
  // digits and stays whole, while -10 000 has five digits and is split.
  const struct {
    std::int32_t least;
    std::int32_t most;
    const char* shown;
  } cases[] = {
      {-9'999, 9'999, "najmniejsza liczba -9999, najwieksza 9999"},
      {-10'000, 10'000, "najmniejsza liczba -10 000, najwieksza 10 000"},
      {-1'000'000, 123'456,
       "najmniejsza liczba -1 000 000, najwieksza 123 456"},
  };
  for (const auto& c : cases) {
    // The greater number comes first, although the flag says that the sort is done: the least and
    // the greatest are found by comparing and not by their places.
    const std::int32_t values[] = {c.most, c.least};
    EXPECT_EQ(StepText(step::Sketch{true, 2, values}),
              std::string("po sortowaniu: ") + c.shown);
  }
}

// The early stop's saving: only where a pass without exchanges is followed
// by more, and never a saving of 0.
TEST(Steps, ShowTheEarlyStopsSavingOnlyWhereThereIsOne) {
  // With the last exchange in pass q, pass q + 1 shows the order and n - q - 1 passes of n - 1
  // comparisons are spared. For 2, 1, 3, 4 that is (4 - 1 - 1) * 3 = 6; for 1, 2, 3, with no
  // exchange, q is 0 and it is 2 * 2 = 4; for 3, 2, 1 it is 0 and the line is left out.
  const struct {
    std::vector<std::int32_t> values;
    const char* saving;  // nullptr: no such line
  } cases[] = {
      {{2, 1}, nullptr},     // only the last pass exchanges nothing
      {{3, 2, 1}, nullptr},  // likewise
      {{1, 3, 2}, "2"},      // pass 2 finds the order, pass 3 is spared
      {{2, 1, 3, 4}, "6"},
      {{1, 2, 3}, "4"},  // sorted already: pass 1 would be the last
      {{5}, nullptr},
  };
  for (const auto& c : cases) {
    const std::string shown = ConsoleOf(c.values, 1);
    // The words are searched for without a number, so a saving of 0 would be found here too and
    // fail the cases that expect no line.
    const std::size_t at = shown.find(
        "| zatrzymanie po przebiegu bez zamian oszczedziloby porownan: ");
    if (c.saving == nullptr) {
      EXPECT_EQ(at, std::string::npos) << shown;
    } else {
      // The line end is part of what is searched for, so that an expected 2 does not match the
      // beginning of a longer number.
      std::string line = "oszczedziloby porownan: ";
      line.append(c.saving).push_back('\n');
      EXPECT_NE(shown.find(line), std::string::npos) << shown;
    }
  }
}

TEST(Steps, DropOnlyTheirOwnLines) {
  // A step line is told by the whole lead, bar and blank: "|c" lacks the blank and stays, while a
  // lead with nothing after it goes. The last line goes too, though no line end closes it, and the
  // blank at the end of "d, " is kept.
  EXPECT_EQ(WithoutSteps("a\n| b\n|c\n| \nd, \n| e"), "a\n|c\nd, \n");
  // A dropped line takes its "\r\n" with it, and the empty line before it keeps its own.
  EXPECT_EQ(WithoutSteps("\r\n| x\r\n"), "\r\n");
  EXPECT_EQ(WithoutSteps(""), "");
}

}  // namespace
}  // namespace wb
