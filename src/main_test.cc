// The whole program, run as a process: its exact dialogue and exit status.
#include <gtest/gtest.h>

#include <string>

#include "test_process.h"

namespace wb {
namespace {

// The dialogue's standard output, with the two listings and the report (the
// last line, or nothing when no sought value came).
std::string Dialogue(const std::string& listing, const std::string& sorted,
                     const std::string& report) {
  return "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
         "Podaj liczby do posortowania i wyszukania\n"
         "Wprowadzone liczby\n" +
         listing + "\nWprowadzone liczby po posortowaniu\n" + sorted +
         "\nPodaj liczbe do wyszukania:\n" + report;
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
       Dialogue("2, -5, 1, ", "-5, 1, 2, ",
                "Szukana liczba jest na pozycji:1\n"),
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
      {"no input", "", Dialogue("", "", ""), 1,
       "dane skonczyly sie przed zerem"},
      {"no sought value", "5 3 8 0\n", Dialogue("5, 3, 8, ", "3, 5, 8, ", ""),
       1, "brak liczby do wyszukania"},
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

}  // namespace
}  // namespace wb
