// The platform layer: what the program needs of the console beyond the
// standard streams. One source per platform, chosen by the build.
#ifndef WB_CONSOLE_H_
#define WB_CONSOLE_H_

#include <string_view>

namespace wb {

inline constexpr std::string_view kPausePrompt =
    "Aby kontynuowac, nacisnij dowolny klawisz . . . ";

// The closing pause. When standard input is a terminal: writes kPausePrompt
// to standard output, waits for one key without echoing it, puts the
// terminal back as it was (also when a signal ends the wait) and ends the
// line. Otherwise nobody can press a key, so it returns at once and writes
// nothing. Starts no shell.
void Pause();

// Whether standard error is a terminal, where progress may be shown.
bool StderrIsTerminal();

}  // namespace wb

#endif  // WB_CONSOLE_H_
