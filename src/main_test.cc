// The whole program, run as a process: its exact dialogue and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "test_process.h"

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

// The text as the platform writes it: Windows ends lines with CR LF on a
// stream in text mode.
std::string Native(std::string text) {
#if defined(_WIN32)
  for (std::size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + 2)) {
    text.insert(at, 1, '\r');
  }
#endif
  return text;
}

// The dialogue's standard output, with the two listings and the report (the
// last line, or nothing when no sought value came).
std::string Dialogue(const std::string& listing, const std::string& sorted,
                     const std::string& report) {
  return Native(
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n"
      "Wprowadzone liczby\n" +
      listing + "\nWprowadzone liczby po posortowaniu\n" + sorted +
      "\nPodaj liczbe do wyszukania:\n" + report);
}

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
    const test::Run run = test::RunProgram("5 3 8 0 8\n", fault.plumbing);
    const bool output = fault.plumbing.out == test::Plumbing::Out::kFile;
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
  test::Plumbing plumbing;
  plumbing.out_limit = opening.size();
  // The number to look for lies beyond the blocks the entry reads.
  const std::string input = "5 3 8 0" + std::string(1 << 20, ' ') + "8\n";
  const test::Run run = test::RunProgram(input, plumbing);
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
  test::Plumbing plumbing;
  plumbing.nonblocking_pipes = true;
  // Each piece comes after a pause; the listings are more than a pipe
  // holds.
  const std::vector<test::Piece> input = {
      {Typed(values)}, {"0"}, {" 3"}, {"\n"}};
  const test::Run run = test::RunProgram(input, plumbing);
  EXPECT_TRUE(run.out == Dialogue(Listing(values), Listing(sorted), kAt3));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}
#endif

// What --help and --version write, word for word.
const std::string kHelp = Native(
    "Uzycie: wyszukiwanie_binarne [--kroki | --help | --version]\n"
    "\n"
    "Program wyszukuje liczbe metoda wyszukiwania binarnego. Wpisz liczby\n"
    "calkowite od -2147483648 do 2147483647, oddzielone spacjami lub\n"
    "koncami wiersza, i zakoncz je zerem. Program wypisze je, posortuje\n"
    "babelkowo, wypisze ponownie i zapyta o liczbe do wyszukania: jest nia\n"
    "pierwsza liczba po zerze. Odpowie, na ktorej pozycji posortowanych\n"
    "liczb ona stoi (liczac od 1) albo ze jej nie ma, i na terminalu\n"
    "poczeka na nacisniecie klawisza. Slowa, ktore nie sa liczbami, pomija\n"
    "z komunikatem; miesci 999999 liczb.\n"
    "\n"
    "Przyklad: echo 5 3 8 0 8 | wyszukiwanie_binarne\n"
    "\n"
    "Kod wyjscia:\n"
    "  0  odpowiedz wypisana, kazde slowo wejscia uzyte tak, jak je wpisano\n"
    "  1  cos pominieto, dane skonczyly sie przed zerem lub przed liczba\n"
    "     do wyszukania, albo blad zapisu\n"
    "\n"
    "Opcje (tylko jako jedyny argument):\n"
#if defined(_WIN32)
    "  --kroki     pokazuje tez, jak program dochodzi do wyniku: do 10\n"
    "              liczb kazde porownanie sortowania, do 20 tablice po\n"
    "              przebiegach z zaznaczonymi zamianami i gotowym koncem;\n"
    "              dla kazdego n liczbe przebiegow, porownan i zamian oraz\n"
    "              czas samego sortowania; w wyszukiwaniu kazde wywolanie:\n"
    "              granice, srodek, liczbe w srodku i wybrana polowe, a do\n"
    "              20 liczb jego zakres narysowany pod tablica; wiersze\n"
    "              krokow zaczynaja sie od \"| \"\n"
    "  --help, /?  ten opis\n"
    "  --version   wersja i licencja\n"
    "\n"
    "Wiecej: README.txt obok programu.\n"
#else
    "  --kroki    pokazuje tez, jak program dochodzi do wyniku: do 10\n"
    "             liczb kazde porownanie sortowania, do 20 tablice po\n"
    "             przebiegach z zaznaczonymi zamianami i gotowym koncem;\n"
    "             dla kazdego n liczbe przebiegow, porownan i zamian oraz\n"
    "             czas samego sortowania; w wyszukiwaniu kazde wywolanie:\n"
    "             granice, srodek, liczbe w srodku i wybrana polowe, a do\n"
    "             20 liczb jego zakres narysowany pod tablica; wiersze\n"
    "             krokow zaczynaja sie od \"| \"\n"
    "  --help     ten opis\n"
    "  --version  wersja i licencja\n"
    "\n"
    "Podrecznik: man wyszukiwanie_binarne\n"
#endif
);
const std::string kVersion =
    Native("wyszukiwanie_binarne " WB_VERSION
           "\n"
           "Licencja MIT: wolno uzywac, kopiowac, zmieniac i rozpowszechniac,\n"
           "bez zadnej gwarancji.\n");

TEST(Program, AnswersHelpAndVersionAndIgnoresOtherArguments) {
  const std::string dialogue = Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3);
  const struct {
    std::vector<std::string> args;
    const std::string* text;  // what standard output holds, or the dialogue
  } cases[] = {
    {{"--help"}, &kHelp},
    {{"--version"}, &kVersion},
#if defined(_WIN32)
    {{"/?"}, &kHelp},
#else
    {{"/?"}, nullptr},
#endif
    {{"--help", "--version"}, nullptr},
    {{"-h"}, nullptr},
    {{"--HELP"}, nullptr},
    {{"--helpme"}, nullptr},
    {{"--ver"}, nullptr},
    {{"5"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " ..." : ""));
    test::Plumbing plumbing;
    plumbing.args = c.args;
    const test::Run run = test::RunProgram("5 3 8 0 8\n", plumbing);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.text == nullptr) {
      EXPECT_EQ(run.out, dialogue);
      continue;
    }
    EXPECT_EQ(run.out, *c.text);
    if (run.in_read != -1) {
      EXPECT_EQ(run.in_read, 0);
    }
    // Nothing read, nothing of the dialogue; plain ASCII in short lines.
    EXPECT_EQ(run.out.find("Wprowadzone liczby"), std::string::npos);
    std::size_t line = 0;
    for (char ch : run.out) {
      EXPECT_TRUE(ch == '\n' || ch == '\r' || (ch >= ' ' && ch <= '~'));
      line = ch == '\n' ? 0 : line + 1;
      EXPECT_LE(line, 80u);
    }
  }
#if !defined(_WIN32)
  test::Plumbing full;
  full.out = test::Plumbing::Out::kFull;
  full.args = {"--help"};
  const test::Run run = test::RunProgram("", full);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "wyszukiwanie_binarne: blad zapisu: brak miejsca na urzadzeniu\n");
#endif
}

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
                   "pominieto 1 dalszych\n"));
  EXPECT_EQ(run.status, 1);
}

#if !defined(_WIN32)
// Whether a process that starts as the program does under
// Plumbing::no_threads gets no thread.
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
    const test::Run run = test::RunProgram(input, shortage.plumbing);
    EXPECT_TRUE(run.out == expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // Else the case would pass for a program that was never refused.
    if (shortage.plumbing.no_threads) {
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

}  // namespace
}  // namespace wb
