// The platform layer: what the program needs of the console beyond the
// standard streams. One source per platform, chosen by the build.
#ifndef WB_CONSOLE_CONSOLE_H_
#define WB_CONSOLE_CONSOLE_H_

#include <cstddef>
#include <string_view>

namespace wb {

inline constexpr std::string_view kPausePrompt =
    "Aby kontynuowac, nacisnij dowolny klawisz . . . ";

// How the wait of the closing pause went.
enum class KeyWait {
  kNoTerminal,    // no console or terminal: nobody can press a key
  kPromptFailed,  // the prompt could not be shown, so nothing was waited for
  kPressed,
};

// The closing pause's wait. When standard input is a console or terminal:
// readies it for one key press, with keys pressed so far dropped, calls
// `show_prompt` to show kPausePrompt, and when that succeeds waits for one
// key (all the bytes of it, so that none are left for the shell) without
// echoing it; then puts the terminal back as it was (also when a signal ends
// the wait). Otherwise returns at once, calling nothing. Starts no shell.
KeyWait AwaitKey(bool (*show_prompt)());

// Whether standard error is a terminal, where progress may be shown.
bool StderrIsTerminal();

// The width of the terminal that standard error shows on, in columns; 0
// when it is not a terminal or does not say.
std::size_t StderrColumns();

// Draws `text` on standard error over the line it drew last, for a line that
// shows how a long task goes. What stood there is erased first, also where
// the terminal rewrapped it when its window narrowed: the cursor is left at
// the line's start, which a rewrap keeps it at. Empty text erases the line.
// While a line stands, a signal that ends the program (Ctrl-C, a hang-up, a
// termination) erases it first.
void DrawProgressLine(std::string_view text);

// Reads what standard input has, up to `size` bytes, waiting only when it
// has nothing. Returns the count, or 0 at the end of the input; a read error
// (input closed, a directory, a device fault) counts as the end.
std::size_t ReadStandardInput(char* data, std::size_t size);

// Writes all of data to standard output, or standard error. Returns 0, or
// the errno value of the failure.
int WriteStandardOutput(const char* data, std::size_t size);
int WriteStandardError(const char* data, std::size_t size);

// Hands the page a batch of the steps' JSON records (steps/steps.h), whole
// lines: in the browser, to the worker that runs the program, which posts
// them on. Elsewhere nothing takes them, and it does nothing.
void SendStepRecords(std::string_view jsonl);

}  // namespace wb

#endif  // WB_CONSOLE_CONSOLE_H_
