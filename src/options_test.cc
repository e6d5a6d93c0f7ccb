// The command line's options, as the program answers them in a process of
// its own. Built into main_test, whose cases web/test.sh also runs against
// the WebAssembly program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/process.h"

namespace wb {
namespace {

using test::Dialogue;
using test::Native;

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
    "              przebiegach z zaznaczonymi zamianami i czescia juz na miejscu;\n"
    "              dla kazdego n liczbe przebiegow, porownan i zamian oraz\n"
    "              czas samego sortowania; w wyszukiwaniu kazde wywolanie:\n"
    "              przedzial, srodek, liczbe w srodku i dalszy przedzial, a do\n"
    "              20 liczb przedzial narysowany pod tablica; potem droge\n"
    "              powrotu wywolan; wiersze krokow zaczynaja sie od \"| \"\n"
    "  --help, /?  ten opis\n"
    "  --version   wersja i licencja\n"
    "\n"
    "Wiecej: README.txt obok programu.\n"
#else
    "  --kroki    pokazuje tez, jak program dochodzi do wyniku: do 10\n"
    "             liczb kazde porownanie sortowania, do 20 tablice po\n"
    "             przebiegach z zaznaczonymi zamianami i czescia juz na miejscu;\n"
    "             dla kazdego n liczbe przebiegow, porownan i zamian oraz\n"
    "             czas samego sortowania; w wyszukiwaniu kazde wywolanie:\n"
    "             przedzial, srodek, liczbe w srodku i dalszy przedzial, a do\n"
    "             20 liczb przedzial narysowany pod tablica; potem droge\n"
    "             powrotu wywolan; wiersze krokow zaczynaja sie od \"| \"\n"
    "  --help     ten opis\n"
    "  --version  wersja i licencja\n"
    "\n"
    "Podrecznik: man wyszukiwanie_binarne\n"
#endif
);
// Adjacent literals are joined at compile time, so WB_VERSION has to expand to a string literal;
// the line break after it is a literal of its own.
const std::string kVersion =
    Native("wyszukiwanie_binarne " WB_VERSION
           "\n"
           "Licencja MIT: wolno uzywac, kopiowac, zmieniac i rozpowszechniac,\n"
           "bez zadnej gwarancji.\n");

// Each row runs the program once with the same complete dialogue waiting on its input, so an
// option that is obeyed shows as its text alone, and one that is ignored as the full dialogue. The
// near misses (--HELP, --helpme, --ver) would catch matching that ignores case or accepts a longer
// or shorter word. Two valid options together must also give the dialogue, since an option counts
// only as the sole argument.
TEST(Program, AnswersHelpAndVersionAndIgnoresOtherArguments) {
  // 5 3 8 sorts to 3, 5, 8, so the sought 8 stands third.
  const std::string dialogue =
      Dialogue("5, 3, 8, ", "3, 5, 8, ", "Szukana liczba jest na pozycji:3\n");
  const struct {
    std::vector<std::string> args;
    // Null stands for the dialogue; otherwise this points to one of the constants above, which
    // outlive the table.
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
    // front() needs at least one argument in every row. The dots tell the row with two arguments
    // from the one with --help alone.
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " ..." : ""));
    test::Launch launch;
    launch.args = c.args;
    const test::Run run = test::RunProgram("5 3 8 0 8\n", launch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Rows that expect the dialogue stop here: it reads its input and prints the heading that the
    // checks below rule out.
    if (c.text == nullptr) {
      EXPECT_EQ(run.out, dialogue);
      continue;
    }
    EXPECT_EQ(run.out, *c.text);
    // The count is compared only where it is not -1; 0 then shows that the option was answered
    // before any input was taken.
    if (run.in_read != -1) {
      EXPECT_EQ(run.in_read, 0);
    }
    // Nothing read, nothing of the dialogue; plain ASCII in short lines.
    EXPECT_EQ(run.out.find("Wprowadzone liczby"), std::string::npos);
    std::size_t line = 0;
    for (char ch : run.out) {
      EXPECT_TRUE(ch == '\n' || ch == '\r' || (ch >= ' ' && ch <= '~'));
      // A carriage return counts towards the length: 79 characters ended by CR LF reach 80 and
      // still pass, and the line feed starts again from 0.
      line = ch == '\n' ? 0 : line + 1;
      EXPECT_LE(line, 80u);
    }
  }
#if !defined(_WIN32)
  // The same option with an output that has no room: the failed write must turn the status from 0
  // into 1.
  test::Launch full;
  full.out = test::Launch::Out::kFull;
  full.args = {"--help"};
  const test::Run run = test::RunProgram("", full);
  EXPECT_EQ(run.status, 1);
  // The whole of standard error is compared, so a second report of the same failure would not pass
  // either.
  EXPECT_EQ(run.err,
            "wyszukiwanie_binarne: blad zapisu: brak miejsca na urzadzeniu\n");
#endif
}

}  // namespace
}  // namespace wb
