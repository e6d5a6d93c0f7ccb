#include "options.h"

#include <iostream>
#include <string_view>

#include "streams.h"

namespace wb {
namespace {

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
    "Wiecej: README.txt obok programu.\n";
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
    "Podrecznik: man wyszukiwanie_binarne\n";
#endif

constexpr std::string_view kVersion =
    "wyszukiwanie_binarne " WB_VERSION
    "\n"
    "Licencja MIT: wolno uzywac, kopiowac, zmieniac i rozpowszechniac,\n"
    "bez zadnej gwarancji.\n";

}  // namespace

bool StepsAsked(int argc, const char* const* argv) {
  return argc == 2 && std::string_view(argv[1]) == "--kroki";
}

std::optional<int> RunOption(int argc, const char* const* argv) {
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
  return FlushOutput() ? 0 : 1;
}

}  // namespace wb
