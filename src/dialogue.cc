#include "dialogue.h"

#include <cstdint>
#include <iostream>
#include <optional>

#include "console/console.h"
#include "diagnostics.h"
#include "search.h"
#include "streams.h"
#include "table.h"
#include "table_sort.h"
#include "token.h"

namespace wb {

int RunDialogue() {
  std::cout << "Program wyszukuje liczbe metoda wyszukiwania binarnego\n";
  std::cout << "Podaj liczby do posortowania i wyszukania\n";
  if (!FlushOutput()) return 1;
  wprowadzanie_liczb();
  std::cout << "Wprowadzone liczby\n";
  drukowanie_tablicy();
  // The line end that closes the listing, and the listing, go out before the
  // sort, which can take a while: the user sees the numbers meanwhile, a
  // progress line starts on a line of its own and leaves, once erased, the
  // screen as it would be without it, and nobody sorts for a closed output.
  std::cout << '\n';
  if (!FlushOutput()) return 1;
  sortowanie_babelkowe();
  std::cout << "Wprowadzone liczby po posortowaniu\n";
  drukowanie_tablicy();
  std::cout << "\nPodaj liczbe do wyszukania:\n";
  if (!FlushOutput()) return 1;

  if (const std::optional<std::int32_t> sought =
          ReadNumber(*std::cin.rdbuf())) {
    const std::int32_t position = wyszukanie(1, Tab[0], *sought);
    ReportSearchResult(position);
    if (position == -1) {
      std::cout << "Szukanej liczby nie ma w podanym zbiorze\n";
    } else {
      std::cout << "Szukana liczba jest na pozycji:" << position << '\n';
    }
  } else {
    Report("brak liczby do wyszukania");
  }
  if (!FlushOutput()) return 1;
  return HadProblems() ? 1 : 0;
}

bool Pause() {
  // What it writes goes through standard output's buffer, after the
  // dialogue, and a write error is reported as the dialogue's are.
  const KeyWait wait = AwaitKey([] {
    std::cout << kPausePrompt;
    return FlushOutput();
  });
  if (wait == KeyWait::kNoTerminal) return true;
  if (wait == KeyWait::kPromptFailed) return false;
  std::cout << '\n';
  return FlushOutput();
}

}  // namespace wb
