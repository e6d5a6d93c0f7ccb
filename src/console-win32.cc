#include <conio.h>
#include <errno.h>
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

std::size_t ReadStandardInput(char* data, std::size_t size) {
  const unsigned chunk =
      size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size);
  const int got = _read(0, data, chunk);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

int WriteStandardOutput(const char* data, std::size_t size) {
  while (size > 0) {
    const unsigned chunk =
        size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size);
    const int put = _write(1, data, chunk);
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace wb
