// The program on a real (pseudo-)terminal, for the tests: a terminal that
// types and reads as a user's, tmux as a screen that rewraps its lines, and
// the Windows build under Wine on such a terminal.
#ifndef WB_TESTING_TERMINAL_H_
#define WB_TESTING_TERMINAL_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/launch.h"
#include "testing/watchdog.h"

namespace wb::test {

using namespace std::chrono_literals;

bool SameMode(const termios& a, const termios& b);

// The program with a pseudo-terminal as its controlling terminal and, as
// OnTerminal() launches it, all three standard streams; a launch may lead
// them elsewhere (Launch::In::kFile with its in_path, Launch::Out::kFile,
// kNull or kPipe). The test keeps the terminal's own end open too, to read
// its settings after the program is gone. The program is watched as
// RunProgram's is (WatchProgram): one that hangs is ended, with all it
// started, and the test fails saying so; so it is, when the test ends, with
// the program still running. Throws "cannot start ...: reason" as
// StartProgram does.
class TerminalRun {
 public:
  explicit TerminalRun(Launch launch = OnTerminal());
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;
  ~TerminalRun();

  // For standard error to Launch::Out::kFile: what the program wrote there.
  std::string Errors() const;
  // For standard output to Launch::Out::kFile: what the program wrote there.
  std::string Output() const;

  // For Launch::Out::kPipe: reads standard output until `text` shows; false
  // if it ends first.
  bool OutputShows(const std::string& text);
  // For Launch::Out::kPipe: what came after `text`, which has shown, and
  // what more comes within `limit`.
  std::string OutputAfter(const std::string& text,
                          std::chrono::milliseconds limit);
  // Closes the reading end of standard output: the reader goes away.
  void CloseOutput();

  // What was typed and is still unread on the terminal, once the program
  // is gone.
  std::string Unread();

  void Type(const std::string& keys);

  // Reads the screen until `text` shows or `limit` passes; false if not.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = 30s);

  const std::string& Screen() const { return screen_; }

  // Whatever shows within `limit`.
  std::string Drain(std::chrono::milliseconds limit);

  // Exit status or 128 + signal; -1 while the program still runs after
  // `limit`.
  int Status(std::chrono::milliseconds limit = 30s);

  // For Launch::job_control: whether the program has stopped (as Ctrl-Z
  // stops it) within `limit`. Only a stopped program can be continued: a
  // SIGCONT that comes before the stop takes effect cancels it.
  bool Stopped(std::chrono::milliseconds limit = 30s);

  termios Mode() const;
  const termios& ModeBefore() const { return before_; }

  // Whether the terminal's settings come to `mode` within a few seconds.
  bool ModeBecomes(const termios& mode);

  void Signal(int sig);

 private:
  bool ReadSome(std::chrono::steady_clock::time_point end);
  // Whether the child the test waits for has ended, and is not yet waited
  // for; or has been.
  bool Ended() const;
  // Waits for that child, once it has ended, and reports a watchdog's end.
  void Reap();

  // The pseudo-terminal's ends, closed when this goes.
  struct Terminal {
    explicit Terminal(unsigned short columns);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal();
    int master = -1;    // the test's
    int terminal = -1;  // the program's
  };

  Terminal terminal_;
  Streams streams_;
  std::string output_text_;
  pid_t pid_ = -1;      // the child the test waits for
  pid_t program_ = -1;  // the program: pid_, or pid_'s child as a job
  int status_ = -1;     // once it has ended
  termios before_{};
  std::string screen_;
  std::unique_ptr<Watchdog> watchdog_;
};

// tmux as the terminal, for what a user sees on a screen that rewraps its
// lines when the window changes width, as most terminals now do. The tmux
// server is the test's own and goes with this.
class Tmux {
 public:
  Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;
  ~Tmux();

  static bool Installed();

  // Runs a tmux command and returns its standard output.
  std::string Run(std::vector<std::string> args);

  // The rows of the screen and of its history, without the empty ones at
  // the bottom.
  std::vector<std::string> Rows();

 private:
  std::string socket_;
};

bool HasRowStarting(const std::vector<std::string>& rows,
                    std::string_view start);

// The Windows build under Wine, on a real terminal, which Wine turns into a
// console: windows/test.sh names the program and Wine's loader in
// WB_WINE_PROGRAM and WB_WINE64.
bool WineNamed();
Launch UnderWine();

// Starts the Windows program under Wine on `run`'s terminal, types a whole
// dialogue and waits for the pause's prompt.
void ReachThePauseUnderWine(TerminalRun& run);

}  // namespace wb::test

#endif  // WB_TESTING_TERMINAL_H_
