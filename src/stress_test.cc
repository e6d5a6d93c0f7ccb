// Long runs, for ./test.sh --stress: a full table and more, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/temp_file.h"

namespace wb {
namespace {

constexpr int kTyped = 2'000'000;
constexpr int kSlots = 999'999;

// The i-th number typed: many duplicates, negatives, never 0.
int Typed(int i) {
  const int value = static_cast<int>(i * 7919LL % 20011) - 10005;
  return value != 0 ? value : 1;
}

TEST(Stress, TwiceTheTableKeepsMemoryFlatAndFindsTheValueAfterTheZero) {
  // Written straight to a file and checked only afterwards: the test holds
  // nothing big when it starts the program, whose peak memory would
  // otherwise count the test's own.
  const test::TempFile input;
  {
    std::ofstream file(input.path(), std::ios::binary);
    for (int i = 1; i <= kTyped; ++i) file << Typed(i) << '\n';
    file << "0\n-10005\n";
  }
  test::Launch launch;
  launch.in_path = input.path();
  const test::Run run = test::RunProgram("", launch);

  std::vector<int> sorted;
  std::string listing;
  for (int i = 1; i <= kSlots; ++i) {
    sorted.push_back(Typed(i));
    listing += std::to_string(Typed(i)) + ", ";
  }
  std::sort(sorted.begin(), sorted.end());
  std::string sorted_listing;
  for (int v : sorted) sorted_listing += std::to_string(v) + ", ";
  // The first probe that meets -10005, as the search makes them.
  int lower = 1, upper = kSlots, position = -1;
  while (lower <= upper && position == -1) {
    const int middle = (lower + upper) / 2;
    const int probed = sorted[static_cast<std::size_t>(middle - 1)];
    if (probed == -10005) {
      position = middle;
    } else if (probed > -10005) {
      upper = middle - 1;
    } else {
      lower = middle + 1;
    }
  }
  ASSERT_NE(position, -1);
  const std::string expected =
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n"
      "Wprowadzone liczby\n" +
      listing + "\nWprowadzone liczby po posortowaniu\n" + sorted_listing +
      "\nPodaj liczbe do wyszukania:\nSzukana liczba jest na pozycji:" +
      std::to_string(position) + "\n";
  EXPECT_TRUE(run.out == expected);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "wyszukiwanie_binarne: tablica miesci 999999 liczb; pominieto " +
                std::to_string(kTyped - kSlots) + " dalszych\n");
  // The table's 4 MB, and no more than 16 MB beyond it.
  EXPECT_LT(run.peak_kib, (4 + 16) * 1024);
}

}  // namespace
}  // namespace wb
