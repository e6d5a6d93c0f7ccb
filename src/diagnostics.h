// Messages to the user on standard error. Standard output carries only the
// dialogue, so everything that goes wrong is said here instead.
#ifndef WB_DIAGNOSTICS_H_
#define WB_DIAGNOSTICS_H_

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace wb {

inline constexpr std::string_view kProgramName = "wyszukiwanie_binarne";

// Writes "wyszukiwanie_binarne: <text>" and a line end to standard error,
// after flushing standard output so that a terminal shows both in order.
// Marks the run as one that did not go as typed (see HadProblems).
void Report(std::string_view text);

// Why a write failed (an errno value), in Polish plain ASCII like every
// message: the C library's own text would be English here, since the
// program reads no locale.
std::string WriteErrorReason(int error);

// Where Report writes: standard error unless a fuzzer or a test points it
// elsewhere (nullptr: standard error again).
void SetMessageStream(std::FILE* stream);

// Whether Report was called since the start or the last ResetProblems.
bool HadProblems();
void ResetProblems();

// The bytes in single quotes, with control bytes, bytes above 0x7e, the
// backslash and the quote escaped (\033, \\, \'), so that echoing input
// can never drive the terminal. `cut` adds "..." inside the quotes, for a
// text that stands for a longer one.
std::string Quote(std::string_view bytes, bool cut = false);

// A line on standard error that shows how much of a long task is done, for
// a user at a terminal who would otherwise see nothing happen. It shows only
// when enabled and once the task looks like taking a while, and it is erased
// when this is destroyed, or by a signal that ends the program meanwhile, so
// that nothing of it stays on the screen. It is drawn where the cursor
// stands, which should be the start of a line.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  struct Timing {
    Clock::duration first_look{std::chrono::milliseconds(300)};
    Clock::duration worth_showing{std::chrono::seconds(1)};  // whole task
    Clock::duration between_updates{std::chrono::milliseconds(250)};
  };

  // `columns` gives the terminal's width (0: unknown), which the line keeps
  // within: a wrapped line could not be drawn over again.
  Progress(std::string_view task, bool enabled, Timing timing,
           std::size_t (*columns)() = nullptr);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  void Update(std::size_t done, std::size_t total);

 private:
  std::string task_;
  bool enabled_;
  Timing timing_;
  std::size_t (*columns_)();
  Clock::time_point start_;
  Clock::time_point shown_at_;
  bool shown_ = false;  // a line stands on screen
};

}  // namespace wb

#endif  // WB_DIAGNOSTICS_H_
