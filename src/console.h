// The platform layer: what the program needs of the console beyond the
// standard streams. One source per platform, chosen by the build.
#ifndef WB_CONSOLE_H_
#define WB_CONSOLE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wb {

inline constexpr std::string_view kPausePrompt =
    "Aby kontynuowac, nacisnij dowolny klawisz . . . ";

// The closing pause. When standard input is a console or terminal: writes
// kPausePrompt to standard output, waits for one key (all the bytes of it,
// so that none are left for the shell) without echoing it, puts the
// terminal back as it was (also when a signal ends the wait) and ends the
// line. Otherwise nobody can press a key, so it returns at once and writes
// nothing. Starts no shell. Returns false when the prompt could not be
// written, which it reports; it then does not wait.
bool Pause();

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
void DrawStatusLine(std::string_view text);

// The CPUs this process may run on (its affinity, not merely the
// machine's count); at least 1.
std::size_t AvailableCpus();

// Blocks until `value` may no longer hold `old` (it may also wake for
// nothing); WakeAll wakes every thread blocked on `value`. C++20's
// atomic wait on Windows is the platform's own: MinGW-w64's run-time can
// lose a wake-up there.
void WaitWhileEqual(const std::atomic<std::uint64_t>& value, std::uint64_t old);
void WakeAll(std::atomic<std::uint64_t>& value);

// Reads what standard input has, up to `size` bytes, waiting only when it
// has nothing. Returns the count, or 0 at the end of the input; a read error
// (input closed, a directory, a device fault) counts as the end.
std::size_t ReadStandardInput(char* data, std::size_t size);

// Writes all of data to standard output, or standard error. Returns 0, or
// the errno value of the failure.
int WriteStandardOutput(const char* data, std::size_t size);
int WriteStandardError(const char* data, std::size_t size);

// Hands the page a batch of the steps' JSON records (steps.h), whole lines:
// in the browser, to the worker that runs the program, which posts them on.
// Elsewhere nothing takes them, and it does nothing.
void SendStepRecords(std::string_view jsonl);

}  // namespace wb

#endif  // WB_CONSOLE_H_
