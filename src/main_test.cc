// The whole program, run as a process: its exact dialogue and exit status,
// also with the steps shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "search.h"
#include "steps/steps.h"
#include "steps/test_step_runs.h"
#include "steps/test_steps.h"
#include "table.h"
#include "table_sort.h"
#include "testing/process.h"

#if !defined(_WIN32)
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define WB_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WB_SANITIZED 1
#endif
#endif

namespace wb {
namespace {

using test::Dialogue;
using test::Native;
using test::SetTable;
using test::WithoutSteps;
using test::WithoutTime;

const std::string kAt3 = "Szukana liczba jest na pozycji:3\n";
const std::string kAbsent = "Szukanej liczby nie ma w podanym zbiorze\n";

// The decimal text of `values`, each followed by ", ", as the listings
// show them: formatted here another way than the program formats them.
std::string Listing(const std::vector<std::int32_t>& values) {
  std::string text;
  for (const std::int32_t v : values) text += std::to_string(v) + ", ";
  return text;
}

// `values` as typed, one a line.
std::string Typed(const std::vector<std::int32_t>& values) {
  std::string text;
  for (const std::int32_t v : values) text += std::to_string(v) + "\n";
  return text;
}

// Values whose listing takes exactly `bytes` (at least 3): entries of the
// longest kind, 13 bytes, then one or two shorter ones. None is 1.
std::vector<std::int32_t> ValuesListedIn(std::size_t bytes) {
  std::vector<std::int32_t> values;
  std::int32_t next = INT32_MIN;
  for (; bytes > 15; bytes -= 13) values.push_back(next++);
  // An entry of `size` bytes, 3 to 12: a value of size - 2 digits.
  const auto entry = [](std::size_t size) {
    std::string digits(size - 2, '0');
    digits.front() = '2';
    return std::stoi(digits);
  };
  if (bytes == 13) {
    values.push_back(next);
  } else if (bytes > 13) {
    values.push_back(entry(7));
    values.push_back(entry(bytes - 7));
  } else {
    values.push_back(entry(bytes));
  }
  return values;
}

TEST(Program, RunsTheDialogue) {
  const struct {
    const char* name;
    std::string input;
    std::string out;
    int status;
    const char* message;  // a part of the message on standard error
  } cases[] = {
    {"found", "5 3 8 0 8\n", Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 0,
     nullptr},
    {"absent", "5 3 8 0 4\n", Dialogue("5, 3, 8, ", "3, 5, 8, ", kAbsent), 0,
     nullptr},
    {"one per line", "5\n3\n8\n0\n8\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 0, nullptr},
    {"CR LF", "5\r\n3\r\n8\r\n0\r\n8\r\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 0, nullptr},
    {"nothing entered", "0\n5\n", Dialogue("", "", kAbsent), 0, nullptr},
    {"zero is never stored", "5 3 8 0 0\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAbsent), 0, nullptr},
    {"duplicates", "7 7 7 0 7\n",
     Dialogue("7, 7, 7, ", "7, 7, 7, ", "Szukana liczba jest na pozycji:2\n"),
     0, nullptr},
    {"negatives", "2 -5 1 -0 -5",
     Dialogue("2, -5, 1, ", "-5, 1, 2, ", "Szukana liczba jest na pozycji:1\n"),
     0, nullptr},
    {"junk in the entry", "5 abc 3 8 0 8\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 1, "pominieto 'abc'"},
    {"junk before the sought value", "5 3 8 0 x 8\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 1, "pominieto 'x'"},
    {"out of range", "5 3 8 0 2147483651 8\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 1, "pominieto '2147483651'"},
    {"a digit beyond the range", "5 -21474836480 3 8 0 8\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 1, "pominieto '-21474836480'"},
    {"escape sequence", "\033[31m 5 3 8 0 8\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 1, "pominieto '\\033[31m'"},
    {"input ends before the zero", "5 3 8",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", ""), 1,
     "dane skonczyly sie przed zerem"},
    {"no input", "", Dialogue("", "", ""), 1, "dane skonczyly sie przed zerem"},
    {"no sought value", "5 3 8 0\n", Dialogue("5, 3, 8, ", "3, 5, 8, ", ""), 1,
     "brak liczby do wyszukania"},
#if defined(_WIN32)
    // Ctrl-Z ends text input on Windows, typed or in a file.
    {"Ctrl-Z", "5 3 8\r\n\x1a\r\n0 8\r\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", ""), 1,
     "dane skonczyly sie przed zerem"},
#else
    {"Ctrl-Z is just a byte", "5 3 8\n\x1a\n0 8\n",
     Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3), 1, "pominieto '\\032'"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Run run = test::RunProgram(c.input);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status);
    if (c.message) {
      EXPECT_EQ(run.err.rfind("wyszukiwanie_binarne: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST(Program, TreatsStreamFaultsAsFailuresNotCrashes) {
  for (const test::StreamFault& fault : test::StreamFaults()) {
    SCOPED_TRACE(fault.name);
    const test::Run run = test::RunProgram("5 3 8 0 8\n", fault.launch);
    const bool output = fault.launch.out == test::Launch::Out::kFile;
    // No pause either where the input is no terminal: nobody can press a
    // key.
    EXPECT_EQ(run.out, output ? Dialogue("", "", "") : "");
    EXPECT_EQ(run.status, 1);
    const std::string message =
        Native(std::string("wyszukiwanie_binarne: ") + fault.message + "\n");
    if (output) {
      EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    } else {
      // The first flush failed: the dialogue stops there, with nothing
      // read and nothing more said.
      EXPECT_EQ(run.err, message);
      if (run.in_read != -1) {
        EXPECT_EQ(run.in_read, 0);
      }
    }
  }
}

#if !defined(_WIN32)
// Output that fails part way, after the opening texts: one message, and the
// input is not read on for the number to look for.
TEST(Program, StopsAtAWriteErrorPartWay) {
  const std::string opening = Native(
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n");
  test::Launch launch;
  launch.out_limit = opening.size();
  // The number to look for lies beyond the blocks the entry reads.
  const std::string input = "5 3 8 0" + std::string(1 << 20, ' ') + "8\n";
  const test::Run run = test::RunProgram(input, launch);
  EXPECT_EQ(run.out, opening);
  EXPECT_EQ(run.err, "wyszukiwanie_binarne: blad zapisu: plik jest za duzy\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_LT(run.in_read, static_cast<long long>(input.size()));
}

// Pipes left non-blocking by whoever started the program: while the input
// has not come yet, or the output's reader lags behind, the program waits.
TEST(Program, WaitsOnNonBlockingPipes) {
  std::vector<std::int32_t> values;
  for (std::int32_t i = 0; i < 20'000; ++i) values.push_back(20'000 - i);
  std::vector<std::int32_t> sorted(values.rbegin(), values.rend());
  test::Launch launch;
  launch.in = test::Launch::In::kPipe;
  launch.out = test::Launch::Out::kPipe;
  launch.nonblocking = true;
  // Each piece comes after a pause; the listings are more than a pipe
  // holds.
  const std::vector<test::Piece> input = {
      {Typed(values)}, {"0"}, {" 3"}, {"\n"}};
  const test::Run run = test::RunProgram(input, launch);
  EXPECT_TRUE(run.out == Dialogue(Listing(values), Listing(sorted), kAt3));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}
#endif

// Standard output goes out in blocks of 64 KiB: each listing ends a byte
// short of a block's end, on it, and a byte past it. What stands before
// the listing in the block is its heading (the block before was flushed
// to show the prompt).
TEST(Program, ListsAcrossTheOutputBlocksEdge) {
  constexpr std::size_t kBlock = 64 * 1024;
  const std::size_t first = Native("Wprowadzone liczby\n").size();
  const std::size_t second =
      Native("Wprowadzone liczby po posortowaniu\n").size();
  for (const std::size_t heading : {first, second}) {
    for (const std::size_t end : {kBlock - 1, kBlock, kBlock + 1}) {
      SCOPED_TRACE(testing::Message()
                   << "heading " << heading << ", end " << end);
      const std::vector<std::int32_t> values = ValuesListedIn(end - heading);
      std::vector<std::int32_t> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      const std::string input = Typed(values) + "0 1\n";
      const test::Run run = test::RunProgram(input);
      EXPECT_TRUE(run.out ==
                  Dialogue(Listing(values), Listing(sorted), kAbsent));
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
    }
  }
}

// A full table and one number more, end to end: the last slot is sorted and
// found, the one beyond is dropped with a message and exit status 1.
TEST(Program, FillsTheTableToItsLastSlot) {
#if defined(WB_FULL_TABLE_SKIPPED)
  GTEST_SKIP() << WB_FULL_TABLE_SKIPPED;
#endif
  constexpr std::int32_t kCapacity = 999'999;
  // Distinct values, 1 to kCapacity, in no order.
  std::vector<std::int32_t> values;
  values.reserve(kCapacity);
  for (std::int32_t i = 0; i < kCapacity; ++i) {
    values.push_back(static_cast<std::int32_t>(i * 7919LL % kCapacity) + 1);
  }
  const std::int32_t largest = kCapacity;
  // The one too many, larger still: were it stored, it would be last.
  const std::string input = Typed(values) + std::to_string(largest + 1) +
                            "\n0\n" + std::to_string(largest) + "\n";
  std::vector<std::int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted.back(), largest);
  const test::Run run = test::RunProgram(input);
  EXPECT_TRUE(run.out == Dialogue(Listing(values), Listing(sorted),
                                  "Szukana liczba jest na pozycji:999999\n"));
  EXPECT_EQ(run.err,
            Native("wyszukiwanie_binarne: tablica miesci 999999 liczb; "
                   "pominieto 1 dalsza\n"));
  EXPECT_EQ(run.status, 1);
}

#if !defined(_WIN32)
// Whether a process that starts as the program does under
// Launch::no_threads gets no thread.
bool ThreadsAreRefused() {
  const pid_t child = fork();
  if (child == 0) {
    pthread_t thread;
    _exit(test::ForbidThreads() == 0 &&
                  pthread_create(
                      &thread, nullptr, [](void*) -> void* { return nullptr; },
                      nullptr) == EAGAIN
              ? 0
              : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A table large enough to be sorted on several threads, where the system
// gives fewer than the sort would take: it sorts with what it has.
TEST(Program, SortsWithTheThreadsThereAre) {
  std::string input;
  std::vector<int> values;
  for (int i = 0; i < 6000; ++i) {
    values.push_back((i * 7919) % 6007 + 1);
    input += std::to_string(values.back()) + "\n";
  }
  input += "0 " + std::to_string(values[17]) + "\n";
  std::string listing;
  for (int v : values) listing += std::to_string(v) + ", ";
  std::vector<int> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  std::string sorted_listing;
  for (int v : sorted) sorted_listing += std::to_string(v) + ", ";
  const auto position =
      std::find(sorted.begin(), sorted.end(), values[17]) - sorted.begin() + 1;
  const std::string expected = Dialogue(
      listing, sorted_listing,
      "Szukana liczba jest na pozycji:" + std::to_string(position) + "\n");

  for (const test::ThreadShortage& shortage : test::ThreadShortages()) {
    SCOPED_TRACE(shortage.name);
    const test::Run run = test::RunProgram(input, shortage.launch);
    EXPECT_TRUE(run.out == expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // Else the case would pass for a program that was never refused.
    if (shortage.launch.no_threads) {
      EXPECT_TRUE(ThreadsAreRefused());
    }
  }
}
#endif

// Inputs far beyond what a person types: memory must stay flat and every
// message a single short line.
TEST(Program, StaysFlatUnderHugeInput) {
  using Pieces = std::vector<test::Piece>;
  const struct {
    const char* name;
    Pieces input;
    int status;
    std::size_t message_lines;
  } cases[] = {
      {"a 100 MB token", Pieces{{"5 "}, {"x", 100'000'000}, {" 3 8 0 8"}}, 1,
       1},
      {"100 MB of white space",
       Pieces{{"5 3"}, {" \t\r\n\v\f\n", 14'000'000}, {"8 0 8"}}, 0, 0},
      {"100000 junk tokens", Pieces{{"5 3 "}, {"\033[2J ", 100'000}, {"8 0 8"}},
       1, 100'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Run run = test::RunProgram(c.input);
    EXPECT_EQ(run.out, Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3));
    EXPECT_EQ(run.status, c.status);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < run.err.size(); ++lines) {
      const std::size_t end = run.err.find('\n', start);
      ASSERT_NE(end, std::string::npos);
      ASSERT_LE(end - start, 160u) << run.err.substr(start, 200);
      start = end + 1;
    }
    EXPECT_EQ(lines, c.message_lines);
#if !defined(WB_SANITIZED)
    // An emulator's own memory would count too.
    if (!test::Emulated()) {
      EXPECT_LT(run.peak_kib, 16 * 1024) << "the input must not be buffered";
    }
#endif
  }
}

// Files as Windows editors and PowerShell save them: a byte-order mark, and
// UTF-16 in either byte order, read as the same text in ASCII or UTF-8.
TEST(Program, ReadsFilesWithAByteOrderMarkAndUtf16) {
  const auto utf16 = [](std::u16string_view units, bool little) {
    std::string out = little ? "\xff\xfe" : "\xfe\xff";
    for (char16_t u : units) {
      const char lo = static_cast<char>(u & 0xff);
      const char hi = static_cast<char>(u >> 8);
      out += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
  };
  const std::string found = Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3);
  const std::string letter =
      "wyszukiwanie_binarne: pominieto '\\304\\205': to nie jest liczba "
      "calkowita od -2147483648 do 2147483647\n";
  const struct {
    const char* name;
    std::string input;
    int status;
    std::string err;
  } cases[] = {
      {"Notepad's UTF-8", "\357\273\2775\r\n3\r\n8\r\n0\r\n8\r\n", 0, ""},
      {"UTF-16 LE", utf16(u"5\r\n3\r\n8\r\n0\r\n8\r\n", true), 0, ""},
      {"UTF-16 BE", utf16(u"5\r\n3\r\n8\r\n0\r\n8\r\n", false), 0, ""},
      // A letter beyond ASCII, as it shows in UTF-8.
      {"UTF-16 with a Polish letter", utf16(u"5 3 \u0105 8 0 8", true), 1,
       Native(letter)},
      {"UTF-8 with a Polish letter", "5 3 \xc4\x85 8 0 8", 1, Native(letter)},
      // U+041A is the bytes 1A 04: on Windows no Ctrl-Z.
      {"UTF-16 with a Cyrillic letter", utf16(u"5 3 \u041a 8 0 8", true), 1,
       Native("wyszukiwanie_binarne: pominieto '\\320\\232': to nie jest "
              "liczba calkowita od -2147483648 do 2147483647\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Run run = test::RunProgram(c.input);
    EXPECT_EQ(run.out, found);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
}

// With the steps shown (--kroki): where they stand in the dialogue, and
// that they only add lines to it.
test::Run RunWithSteps(const std::string& input, test::Launch launch = {}) {
  launch.args = {"--kroki"};
  return test::RunProgram(input, launch);
}

TEST(StepsProgram,
     ShowTheSortAfterTheFirstListingAndTheSearchAfterTheQuestion) {
  const test::Run run = RunWithSteps("5 3 8 1 9 0 8\n");
  SetTable({5, 3, 8, 1, 9});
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
    const test::Run plain = test::RunProgram("5 3 8 0 8\n", fault.launch);
    const test::Run steps = RunWithSteps("5 3 8 0 8\n", fault.launch);
    EXPECT_EQ(WithoutSteps(steps.out), plain.out);
    EXPECT_EQ(steps.err, plain.err);
    EXPECT_EQ(steps.status, plain.status);
    EXPECT_EQ(steps.status, 1);
  }
  // Only as the one argument.
  test::Launch more;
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
    const test::Run steps = RunWithSteps(input, shortage.launch);
    EXPECT_TRUE(WithoutSteps(steps.out) == plain.out);
    EXPECT_NE(steps.out.find(exchanges), std::string::npos);
    EXPECT_EQ(steps.err, "");
    EXPECT_EQ(steps.status, 0);
  }
}
#endif

}  // namespace
}  // namespace wb
