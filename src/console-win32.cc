#include <conio.h>
#include <io.h>
#include <stdio.h>

#include <iostream>

#include "console.h"

namespace wb {

void Pause() {
  if (!_isatty(_fileno(stdin))) return;
  std::cout << kPausePrompt << std::flush;
  // _getch reads one key from the console without echo and leaves the
  // console mode as it found it; Ctrl-C arrives as a key, not a signal.
  // A pending key pressed before the prompt is drained first.
  while (_kbhit()) _getch();
  const int key = _getch();
  if (key == 0 || key == 0xE0) _getch();  // the second half of a function key
  std::cout << '\n' << std::flush;
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace wb
