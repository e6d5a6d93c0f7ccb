// Finds a number by binary search: the user types integers ended by a 0,
// the program lists them, sorts them, lists them again, asks for one number
// and says where in the sorted order it stands.
#include <cstdint>
#include <iostream>
#include <optional>

#include "console.h"
#include "diagnostics.h"
#include "search.h"
#include "table.h"
#include "token.h"

int main() {
  using namespace wb;
  std::ios::sync_with_stdio(false);

  std::cout << "Program wyszukuje liczbe metoda wyszukiwania binarnego\n";
  std::cout << "Podaj liczby do posortowania i wyszukania\n";
  wprowadzanie_liczb();
  std::cout << "Wprowadzone liczby\n";
  drukowanie_tablicy();
  sortowanie_babelkowe();
  std::cout << "\nWprowadzone liczby po posortowaniu\n";
  drukowanie_tablicy();
  std::cout << "\nPodaj liczbe do wyszukania:\n" << std::flush;

  if (const std::optional<std::int32_t> sought =
          ReadNumber(*std::cin.rdbuf())) {
    const std::int32_t position = wyszukanie(1, Tab[0], *sought);
    if (position == -1) {
      std::cout << "Szukanej liczby nie ma w podanym zbiorze\n";
    } else {
      std::cout << "Szukana liczba jest na pozycji:" << position << '\n';
    }
  } else {
    Report("brak liczby do wyszukania");
  }
  std::cout.flush();

  Pause();
  return HadProblems() ? 1 : 0;
}
