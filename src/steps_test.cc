// The teaching view: the exchanges it counts, the lines it shows, and that
// it only adds lines to the dialogue.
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
#include "table.h"
#include "test_process.h"

namespace wb {
namespace {

// The exchanges of n plain bubble passes, as written.
std::uint64_t PlainPassExchanges(std::vector<std::int32_t> values) {
  std::uint64_t exchanges = 0;
  for (std::size_t pass = 0; pass < values.size(); ++pass) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      if (values[i] > values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        ++exchanges;
      }
    }
  }
  return exchanges;
}

void Fill(const std::vector<std::int32_t>& values) {
  Tab[0] = static_cast<std::int32_t>(values.size());
  std::copy(values.begin(), values.end(), Tab + 1);
}

// Runs `work` with the steps shown and standard output caught.
template <typename Work>
std::string Shown(Work work) {
  std::stringbuf out;
  std::streambuf* const old = std::cout.rdbuf(&out);
  ShowSteps(true);
  work();
  ShowSteps(false);
  std::cout.rdbuf(old);
  return out.str();
}

// The sort's own time varies from run to run.
std::string WithoutTime(const std::string& text) {
  static const std::regex time("czas: [0-9]+(,[0-9]{3})? (ns|us|ms|s)");
  return std::regex_replace(text, time, "czas: T");
}

TEST(Steps, CountsTheExchangesThatThePlainPassesMake) {
  std::mt19937 random(2024);
  // Across the small tables shown pass by pass and the larger ones counted
  // beside the sort, around the count's runs of 32 values (the program's
  // threads are CountWithTheThreadsThereAre's).
  for (std::size_t size : {0u, 1u, 2u, 3u, 20u, 21u, 32u, 33u, 257u, 1000u}) {
    for (int spread : {2, 1000, 0}) {  // 0: the full 32-bit range
      SCOPED_TRACE(::testing::Message()
                   << "size " << size << ", spread " << spread);
      std::vector<std::int32_t> values(size);
      for (auto& v : values) {
        v = spread ? static_cast<std::int32_t>(random() %
                                               static_cast<unsigned>(spread)) -
                         spread / 2
                   : static_cast<std::int32_t>(random());
      }
      if (size >= 4) {
        values[0] = INT32_MAX;
        values[1] = INT32_MIN;
        values[size - 1] = INT32_MIN;
        values[size / 2] = INT32_MAX;
      }
      const std::uint64_t expected = PlainPassExchanges(values);

      std::vector<std::int32_t> counted = values;
      std::vector<std::int32_t> scratch(size);
      EXPECT_EQ(CountInversions(counted.data(), scratch.data(), size),
                expected);
      std::vector<std::int32_t> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(counted, sorted);

      Fill(values);
      const std::string shown = Shown(sortowanie_babelkowe);
      const std::string summary =
          "| przebiegow: " + std::to_string(size) +
          ", porownan: " + std::to_string(size * (size ? size - 1 : 0)) +
          ", zamian: " + std::to_string(expected) + ", czas: T\n";
      ASSERT_GE(shown.size(), summary.size());
      EXPECT_EQ(
          WithoutTime(shown).substr(WithoutTime(shown).size() - summary.size()),
          summary);
      EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), Tab + 1));
    }
  }
}

TEST(Steps, ShowASmallTableAfterEveryPass) {
  Fill({5, 3, 8, 1, 9, 3});
  EXPECT_EQ(WithoutTime(Shown(sortowanie_babelkowe)),
            "| sortowanie babelkowe: n = 6, przebiegow: 6, porownan w "
            "przebiegu: 5\n"
            "| po przebiegu 1 (zamian: 3): 3, 5, 1, 8, 3, 9\n"
            "| po przebiegu 2 (zamian: 2): 3, 1, 5, 3, 8, 9\n"
            "| po przebiegu 3 (zamian: 2): 1, 3, 3, 5, 8, 9\n"
            "| po przebiegach 4-6 (zamian: 0): bez zmian\n"
            "| przebiegow: 6, porownan: 30, zamian: 7, czas: T\n");
  Fill({2, 1});
  EXPECT_EQ(WithoutTime(Shown(sortowanie_babelkowe)),
            "| sortowanie babelkowe: n = 2, przebiegow: 2, porownan w "
            "przebiegu: 1\n"
            "| po przebiegu 1 (zamian: 1): 1, 2\n"
            "| po przebiegu 2 (zamian: 0): bez zmian\n"
            "| przebiegow: 2, porownan: 2, zamian: 1, czas: T\n");
}

TEST(Steps, ShowEveryCallOfTheSearch) {
  const struct {
    const char* name;
    std::vector<std::int32_t> sorted;
    std::int32_t sought;
    std::string shown;
  } cases[] = {
      {"duplicates: the first middle that holds it",
       {7, 7, 7},
       7,
       "| wyszukanie(1, 3, 7): srodek (1+3)/2 = 2, Tab[2] = 7 = 7, "
       "znaleziona\n"
       "| wynik: pozycja 2; ta liczba stoi na pozycjach 1-3, a wyszukanie "
       "konczy sie na pierwszym srodku, ktory ja trzyma\n"},
      {"below every value",
       {3, 5, 8},
       1,
       "| wyszukanie(1, 3, 1): srodek (1+3)/2 = 2, Tab[2] = 5 > 1, dalej "
       "lewa polowa 1..1\n"
       "|   wyszukanie(1, 1, 1): srodek (1+1)/2 = 1, Tab[1] = 3 > 1, dalej "
       "lewa polowa 1..0\n"
       "|     wyszukanie(1, 0, 1): pusty przedzial\n"
       "| wynik: brak (-1)\n"},
      {"above every value",
       {3, 5, 8},
       9,
       "| wyszukanie(1, 3, 9): srodek (1+3)/2 = 2, Tab[2] = 5 < 9, dalej "
       "prawa polowa 3..3\n"
       "|   wyszukanie(3, 3, 9): srodek (3+3)/2 = 3, Tab[3] = 8 < 9, dalej "
       "prawa polowa 4..3\n"
       "|     wyszukanie(4, 3, 9): pusty przedzial\n"
       "| wynik: brak (-1)\n"},
      {"between two values",
       {3, 5, 8},
       4,
       "| wyszukanie(1, 3, 4): srodek (1+3)/2 = 2, Tab[2] = 5 > 4, dalej "
       "lewa polowa 1..1\n"
       "|   wyszukanie(1, 1, 4): srodek (1+1)/2 = 1, Tab[1] = 3 < 4, dalej "
       "prawa polowa 2..1\n"
       "|     wyszukanie(2, 1, 4): pusty przedzial\n"
       "| wynik: brak (-1)\n"},
      {"found after halving",
       {1, 7, 7, 7},
       7,
       "| wyszukanie(1, 4, 7): srodek (1+4)/2 = 2, Tab[2] = 7 = 7, "
       "znaleziona\n"
       "| wynik: pozycja 2; ta liczba stoi na pozycjach 2-4, a wyszukanie "
       "konczy sie na pierwszym srodku, ktory ja trzyma\n"},
      {"one value",
       {-4},
       -4,
       "| wyszukanie(1, 1, -4): srodek (1+1)/2 = 1, Tab[1] = -4 = -4, "
       "znaleziona\n"
       "| wynik: pozycja 1\n"},
      {"the extremes",
       {INT32_MIN, 1, INT32_MAX},
       INT32_MAX,
       "| wyszukanie(1, 3, 2147483647): srodek (1+3)/2 = 2, Tab[2] = 1 < "
       "2147483647, dalej prawa polowa 3..3\n"
       "|   wyszukanie(3, 3, 2147483647): srodek (3+3)/2 = 3, Tab[3] = "
       "2147483647 = 2147483647, znaleziona\n"
       "| wynik: pozycja 3\n"},
      {"an empty table",
       {},
       5,
       "| wyszukanie(1, 0, 5): pusty przedzial\n"
       "| wynik: brak (-1)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.sorted);
    std::int32_t position = 0;
    const std::string shown = Shown([&] {
      position = wyszukanie(1, Tab[0], c.sought);
      ShowSearchEnd(position);
    });
    EXPECT_EQ(shown, c.shown);
    // The same search, unseen, gives the same answer.
    EXPECT_EQ(wyszukanie(1, Tab[0], c.sought), position);
  }
}

TEST(Steps, GiveTheSortsTimeInTheUnitThatFits) {
  using std::chrono::nanoseconds;
  const struct {
    nanoseconds took;
    const char* shown;
  } cases[] = {
      {nanoseconds(0), "0 ns"},
      {nanoseconds(999), "999 ns"},
      {nanoseconds(1'000), "1,000 us"},
      {nanoseconds(1'500'400), "1,500 ms"},
      {nanoseconds(999'999'999), "999,999 ms"},
      {nanoseconds(12'045'000'000), "12,045 s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SortSummaryLine(3, 1, c.took),
              std::string("| przebiegow: 3, porownan: 6, zamian: 1, czas: ") +
                  c.shown + "\n");
  }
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

testing::Run RunWithSteps(const std::string& input,
                          testing::Plumbing plumbing = {}) {
  plumbing.args = {"--kroki"};
  return testing::RunProgram(input, plumbing);
}

TEST(StepsProgram, ShowsTheSortAndTheSearchOfASmallTable) {
  const testing::Run run = RunWithSteps("5 3 8 1 9 0 8\n");
  EXPECT_EQ(WithoutTime(run.out),
            Native("Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
                   "Podaj liczby do posortowania i wyszukania\n"
                   "Wprowadzone liczby\n"
                   "5, 3, 8, 1, 9, \n"
                   "| sortowanie babelkowe: n = 5, przebiegow: 5, porownan w "
                   "przebiegu: 4\n"
                   "| po przebiegu 1 (zamian: 2): 3, 5, 1, 8, 9\n"
                   "| po przebiegu 2 (zamian: 1): 3, 1, 5, 8, 9\n"
                   "| po przebiegu 3 (zamian: 1): 1, 3, 5, 8, 9\n"
                   "| po przebiegach 4-5 (zamian: 0): bez zmian\n"
                   "| przebiegow: 5, porownan: 20, zamian: 4, czas: T\n"
                   "Wprowadzone liczby po posortowaniu\n"
                   "1, 3, 5, 8, 9, \n"
                   "Podaj liczbe do wyszukania:\n"
                   "| wyszukanie(1, 5, 8): srodek (1+5)/2 = 3, Tab[3] = 5 < "
                   "8, dalej prawa polowa 4..5\n"
                   "|   wyszukanie(4, 5, 8): srodek (4+5)/2 = 4, Tab[4] = 8 = "
                   "8, znaleziona\n"
                   "| wynik: pozycja 4\n"
                   "Szukana liczba jest na pozycji:4\n"));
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
    SCOPED_TRACE(::testing::Message() << "dialogue " << i << ": " << input);
    const testing::Run plain = testing::RunProgram(input);
    const testing::Run steps = RunWithSteps(input);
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
  using Plumbing = testing::Plumbing;
  const struct {
    const char* name;
    Plumbing::In in;
    Plumbing::Out out;
    bool posix_only;  // Windows has no /dev/full, nor closed streams
  } cases[] = {
      {"input from the null device", Plumbing::In::kNull, Plumbing::Out::kFile,
       false},
      {"input closed", Plumbing::In::kClosed, Plumbing::Out::kFile, true},
      {"output full", Plumbing::In::kFile, Plumbing::Out::kFull, true},
      {"output closed", Plumbing::In::kFile, Plumbing::Out::kClosed, true},
      {"reader gone", Plumbing::In::kFile, Plumbing::Out::kBrokenPipe, false},
  };
  for (const auto& c : cases) {
#if defined(_WIN32)
    if (c.posix_only) continue;
#endif
    SCOPED_TRACE(c.name);
    Plumbing plumbing;
    plumbing.in = c.in;
    plumbing.out = c.out;
    const testing::Run plain = testing::RunProgram("5 3 8 0 8\n", plumbing);
    const testing::Run steps = RunWithSteps("5 3 8 0 8\n", plumbing);
    EXPECT_EQ(WithoutSteps(steps.out), plain.out);
    EXPECT_EQ(steps.err, plain.err);
    EXPECT_EQ(steps.status, plain.status);
    EXPECT_EQ(steps.status, 1);
  }
  // Only as the one argument.
  testing::Plumbing more;
  more.args = {"--kroki", "--kroki"};
  EXPECT_EQ(testing::RunProgram("5 3 8 0 8\n", more).out,
            testing::RunProgram("5 3 8 0 8\n").out);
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
  const std::string exchanges =
      ", zamian: " + std::to_string(PlainPassExchanges(values)) + ", czas: ";
  const testing::Run plain = testing::RunProgram(input);
  ASSERT_EQ(plain.status, 0);
  for (const testing::ThreadShortage& shortage : testing::ThreadShortages()) {
    SCOPED_TRACE(shortage.name);
    const testing::Run steps = RunWithSteps(input, shortage.plumbing);
    EXPECT_TRUE(WithoutSteps(steps.out) == plain.out);
    EXPECT_NE(steps.out.find(exchanges), std::string::npos);
    EXPECT_EQ(steps.err, "");
    EXPECT_EQ(steps.status, 0);
  }
}
#endif

}  // namespace
}  // namespace wb
