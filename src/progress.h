// The progress line: what a user at a terminal sees of a long task.
#ifndef WB_PROGRESS_H_
#define WB_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace wb {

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

#endif  // WB_PROGRESS_H_
