/*
 * Matches the command line against a few exact words and, for the help or the version, prints a
 * fixed text and yields the exit status. RunOption returns nothing for every other command line,
 * --kroki included, so that a caller can go on to the dialogue and learn from StepsAsked whether
 * to show its steps. The two share no state and leave argv alone, so their order is free. The
 * texts are joined from literals at compile time, with macros supplying the parts that differ by
 * platform.
 */
#include "options.h"

#include <iostream>
#include <string_view>

#include "streams.h"

namespace wb {
namespace {

// What differs on Windows: /? asks for help too, which widens the options'
// column by a space, and the manual there is the README beside the program.
#if defined(_WIN32)
#define WB_HELP_COLUMN " "
// Must be as wide as "--version" plus WB_HELP_COLUMN, or the descriptions stop lining up: 10
// characters here, 9 in the other branch, where spaces pad it.
#define WB_HELP_NAMES "--help, /?"
#define WB_HELP_MORE "Wiecej: README.txt obok programu.\n"
#else
#define WB_HELP_COLUMN ""
#define WB_HELP_NAMES "--help   "
#define WB_HELP_MORE "Podrecznik: man wyszukiwanie_binarne\n"
#endif
// Where an option's description starts and goes on.
#define WB_HELP_INDENT "             " WB_HELP_COLUMN

constexpr std::string_view kHelp =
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
    "  --kroki    " WB_HELP_COLUMN
    "pokazuje tez, jak program dochodzi do wyniku: do 10\n"
    WB_HELP_INDENT "liczb kazde porownanie sortowania, do 20 tablice po\n"
    WB_HELP_INDENT "przebiegach z zaznaczonymi zamianami i czescia juz na miejscu;\n"
    WB_HELP_INDENT "dla kazdego n liczbe przebiegow, porownan i zamian oraz\n"
    WB_HELP_INDENT "czas samego sortowania; w wyszukiwaniu kazde wywolanie:\n"
    WB_HELP_INDENT "przedzial, srodek, liczbe w srodku i dalszy przedzial, a do\n"
    WB_HELP_INDENT "20 liczb przedzial narysowany pod tablica; potem droge\n"
    WB_HELP_INDENT "powrotu wywolan; wiersze krokow zaczynaja sie od \"| \"\n"
    "  " WB_HELP_NAMES "  ten opis\n"
    "  --version  " WB_HELP_COLUMN
    "wersja i licencja\n"
    "\n" WB_HELP_MORE;

constexpr std::string_view kVersion =
    "wyszukiwanie_binarne " WB_VERSION
    "\n"
    "Licencja MIT: wolno uzywac, kopiowac, zmieniac i rozpowszechniac,\n"
    "bez zadnej gwarancji.\n";

}  // namespace

bool StepsAsked(int argc, const char* const* argv) {
  // argc counts the program's name too, so 2 means one argument. The string_view makes == compare
  // characters; two bare pointers would compare addresses.
  return argc == 2 && std::string_view(argv[1]) == "--kroki";
}

std::optional<int> RunOption(int argc, const char* const* argv) {
  // Has to come before argv[1] is read: with argc 1 that entry is the null pointer ending argv,
  // which a string_view can't be built from.
  if (argc != 2) return std::nullopt;
  const std::string_view option = argv[1];
  bool help = option == "--help";
#if defined(_WIN32)
  help = help || option == "/?";
#endif
  if (help) {
    std::cout << kHelp;
  } else if (option == "--version") {
    std::cout << kVersion;
  } else {
    return std::nullopt;
  }
  // A failed write may show only when the buffer is emptied, so the status waits for the flush.
  return FlushOutput() ? 0 : 1;
}

}  // namespace wb
