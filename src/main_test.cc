// The whole program, run as a process: its exact dialogue and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_process.h"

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
    const testing::Run run = testing::RunProgram(c.input);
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
  using Plumbing = testing::Plumbing;
  const struct {
    const char* name;
    Plumbing::In in;
    Plumbing::Out out_to;
    std::string out;
    const char* message;
    bool posix_only;  // Windows has no /dev/full, nor closed streams
  } cases[] = {
      // No pause either: nobody can press a key on the null device.
      {"input from the null device", Plumbing::In::kNull,
       Plumbing::Out::kFile, Dialogue("", "", ""),
       "dane skonczyly sie przed zerem", false},
      {"input closed", Plumbing::In::kClosed, Plumbing::Out::kFile,
       Dialogue("", "", ""), "dane skonczyly sie przed zerem", true},
      {"input is a directory", Plumbing::In::kDirectory, Plumbing::Out::kFile,
       Dialogue("", "", ""), "dane skonczyly sie przed zerem", true},
      {"output full", Plumbing::In::kFile, Plumbing::Out::kFull, "",
       "blad zapisu: brak miejsca na urzadzeniu", true},
      {"output closed", Plumbing::In::kFile, Plumbing::Out::kClosed, "",
       "blad zapisu: wyjscie jest zamkniete", true},
      // On POSIX with SIGPIPE ignored, which Windows does not have.
      {"reader gone", Plumbing::In::kFile, Plumbing::Out::kBrokenPipe, "",
       "blad zapisu: odbiorca zamknal potok", false},
  };
  for (const auto& c : cases) {
#if defined(_WIN32)
    if (c.posix_only) continue;
#endif
    SCOPED_TRACE(c.name);
    Plumbing plumbing;
    plumbing.in = c.in;
    plumbing.out = c.out_to;
    const testing::Run run = testing::RunProgram("5 3 8 0 8\n", plumbing);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(Native(std::string("wyszukiwanie_binarne: ") +
                                  c.message + "\n")),
              std::string::npos)
        << run.err;
  }
}

TEST(Program, AnswersHelpAndVersionAndIgnoresOtherArguments) {
  const std::string dialogue = Dialogue("5, 3, 8, ", "3, 5, 8, ", kAt3);
  const std::string version = Native("wyszukiwanie_binarne " WB_VERSION "\n");
  const char* const kUsage =
      "Uzycie: wyszukiwanie_binarne [--kroki | --help | --version]";
  const struct {
    std::vector<std::string> args;
    const char* starts;  // what standard output starts with, or the dialogue
  } cases[] = {
      {{"--help"}, kUsage},
      {{"--version"}, version.c_str()},
#if defined(_WIN32)
      {{"/?"}, kUsage},
#else
      {{"/?"}, nullptr},
#endif
      {{"--help", "--version"}, nullptr},
      {{"-h"}, nullptr},
      {{"--HELP"}, nullptr},
      {{"5"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " ..." : ""));
    testing::Plumbing plumbing;
    plumbing.args = c.args;
    const testing::Run run = testing::RunProgram("5 3 8 0 8\n", plumbing);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.starts == nullptr) {
      EXPECT_EQ(run.out, dialogue);
      continue;
    }
    EXPECT_EQ(run.out.rfind(c.starts, 0), 0u) << run.out;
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
  testing::Plumbing full;
  full.out = testing::Plumbing::Out::kFull;
  full.args = {"--help"};
  const testing::Run run = testing::RunProgram("", full);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "wyszukiwanie_binarne: blad zapisu: brak miejsca na urzadzeniu\n");
#endif
}

#if !defined(_WIN32)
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
  const std::string expected =
      Dialogue(listing, sorted_listing,
               "Szukana liczba jest na pozycji:" + std::to_string(position) +
                   "\n");

  const struct {
    const char* name;
    bool one_cpu;
    bool no_threads;
  } cases[] = {
      {"one CPU", true, false},
      {"no thread to be had", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An emulator needs threads of its own to start the program at all.
    if (c.no_threads && testing::Emulated()) continue;
    testing::Plumbing plumbing;
    plumbing.one_cpu = c.one_cpu;
    plumbing.no_threads = c.no_threads;
    const testing::Run run = testing::RunProgram(input, plumbing);
    EXPECT_TRUE(run.out == expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}
#endif

// Inputs far beyond what a person types: memory must stay flat and every
// message a single short line.
TEST(Program, StaysFlatUnderHugeInput) {
  using Pieces = std::vector<testing::Piece>;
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
    const testing::Run run = testing::RunProgram(c.input);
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
    if (!testing::Emulated()) {
      EXPECT_LT(run.peak_kib, 16 * 1024) << "the input must not be buffered";
    }
#endif
  }
}

}  // namespace
}  // namespace wb
