// The program on a real (pseudo-)terminal, run as a user at a console would
// run it: the prompts, the sort's progress line and the closing pause.
#include "console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bubble.h"

namespace wb {
namespace {

using namespace std::chrono_literals;

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The program with a pseudo-terminal as its controlling terminal and all
// three standard streams. The test keeps the terminal's own end open too, to
// read its settings after the program is gone.
class TerminalRun {
 public:
  // With `input`, standard input comes from that file and standard output
  // goes to /dev/null: only standard error is the terminal.
  explicit TerminalRun(std::vector<std::string> command = {WB_PROGRAM},
                       const char* input = nullptr) {
    if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    tcgetattr(terminal_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      login_tty(dup(terminal_));
      if (input != nullptr) {
        dup2(open(input, O_RDONLY), STDIN_FILENO);
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
      }
      std::vector<char*> argv;
      for (std::string& word : command) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(terminal_);
  }

  void Type(const std::string& keys) {
    if (keys.empty()) return;
    ASSERT_EQ(write(master_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // Reads the screen until `text` shows or `limit` passes; false if not.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (screen_.find(text) == std::string::npos) {
      if (!ReadSome(end)) return false;
    }
    return true;
  }

  const std::string& Screen() const { return screen_; }

  // Whatever shows within `limit`.
  std::string Drain(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    const std::size_t start = screen_.size();
    while (ReadSome(end)) {
    }
    return screen_.substr(start);
  }

  // Exit status or 128 + signal; -1 while the program still runs after
  // `limit`.
  int Status(std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      usleep(10'000);
    }
  }

  termios Mode() const {
    termios now{};
    tcgetattr(terminal_, &now);
    return now;
  }
  const termios& ModeBefore() const { return before_; }

  // Whether the terminal's settings come to `mode` within a few seconds.
  bool ModeBecomes(const termios& mode) {
    for (int i = 0; i < 500; ++i) {
      if (SameMode(Mode(), mode)) return true;
      usleep(10'000);
    }
    return false;
  }

  void Signal(int sig) { kill(pid_, sig); }

 private:
  bool ReadSome(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    const ssize_t got = read(master_, buf, sizeof buf);
    if (got <= 0) return false;
    screen_.append(buf, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  int terminal_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string screen_;
};

TEST(Pause, WaitsForOneKeyWithoutEchoThenRestoresTheTerminal) {
  TerminalRun run;
  run.Type("5 3 8 0 8\n");
  ASSERT_TRUE(run.WaitFor("Szukana liczba jest na pozycji:3\r\n" +
                          std::string(kPausePrompt)));
  EXPECT_EQ(run.Drain(300ms), "");
  EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
  const termios waiting = run.Mode();
  EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_TRUE(waiting.c_lflag & ISIG) << "Ctrl-C must still work";

  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.Drain(100ms), "\r\n") << "the key is not echoed";
  EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
}

TEST(Terminal, EachPromptShowsBeforeTheProgramWaits) {
  TerminalRun run;
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
  run.Type("5 3 8 0\n");
  ASSERT_TRUE(run.WaitFor("Podaj liczbe do wyszukania:\r\n"));
  EXPECT_EQ(run.Status(0ms), -1);
  run.Type("8\n");
  EXPECT_TRUE(run.WaitFor("Szukana liczba jest na pozycji:3\r\n"));
}

TEST(Terminal, LongSortShowsItsProgressOnStandardErrorAndErasesIt) {
  // A sort of about three seconds, whatever the kernel and the build: time
  // a small one here (the same code the program runs) and scale up, the
  // sort's time growing with the square of its size.
  std::vector<std::int32_t> sample(20'000);
  for (std::size_t i = 0; i < sample.size(); ++i) {
    sample[i] = static_cast<std::int32_t>(sample.size() - i);
  }
  const auto begin = std::chrono::steady_clock::now();
  RunBubblePasses(FastestBubbleKernel(), sample.data(), sample.size(),
                  sample.size());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
          .count();
  const int n = static_cast<int>(
      std::clamp(20'000.0 * std::sqrt(3.0 / std::max(seconds, 1e-6)), 20'000.0,
                 999'999.0));
  char path[] = "/tmp/wb_progress_XXXXXX";
  close(mkstemp(path));
  {
    std::ofstream file(path);
    for (int i = n; i > 0; --i) file << i << '\n';
    file << "0 7\n";
  }
  TerminalRun run({WB_PROGRAM}, path);
  const bool shown = run.WaitFor("wyszukiwanie_binarne: sortowanie ", 120s);
  EXPECT_EQ(run.Status(120s), 0);
  std::remove(path);
  ASSERT_TRUE(shown);
  run.Drain(200ms);
  const std::string screen = run.Screen();
  const std::size_t last = screen.rfind("%");
  ASSERT_NE(last, std::string::npos);
  // After the last update, the line is blanked out and the cursor is back
  // at its start; nothing else was written.
  const std::size_t start = screen.rfind('\r', last);
  std::string blank(last - start + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  EXPECT_EQ(screen.substr(last + 1), blank);
}

TEST(Pause, ASignalEndsTheWaitAndRestoresTheTerminal) {
  const struct {
    const char* name;
    const char* keys;  // typed at the terminal, or
    int sig;           // sent to the program
    int status;
  } cases[] = {
      {"Ctrl-C", "\x03", 0, 128 + SIGINT},
      {"Ctrl-\\", "\x1c", 0, 128 + SIGQUIT},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"hang-up", "", SIGHUP, 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    run.Type("1 0 1\n");
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
    run.Type(c.keys);
    if (c.sig != 0) run.Signal(c.sig);
    EXPECT_EQ(run.Status(), c.status);
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
}

TEST(Pause, CtrlZGivesTheTerminalBackAndContinueWaitsAgain) {
  TerminalRun run;
  run.Type("1 0 1\n");
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
  const termios waiting = run.Mode();

  run.Type("\x1a");
  EXPECT_TRUE(run.ModeBecomes(run.ModeBefore())) << "stopped in key mode";
  EXPECT_EQ(run.Status(0ms), -1);

  run.Signal(SIGCONT);
  EXPECT_TRUE(run.ModeBecomes(waiting)) << "continued without key mode";
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
}

// The Windows build's pause under Wine, on a real terminal, which Wine
// turns into a console. windows/test.sh runs this with the program and
// Wine's loader named; elsewhere it is skipped.
TEST(WindowsPauseUnderWine, WaitsForOneKeyWithoutEcho) {
  const char* program = std::getenv("WB_WINE_PROGRAM");
  const char* wine = std::getenv("WB_WINE64");
  if (program == nullptr || wine == nullptr) {
    GTEST_SKIP() << "needs WB_WINE_PROGRAM and WB_WINE64 (windows/test.sh)";
  }
  TerminalRun run({wine, program});
  // Wine's console reads keys in raw mode, where Enter is a CR: type once
  // it has asked and switched the terminal over.
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania", 120s));
  bool raw = false;
  for (int i = 0; i < 6000 && !raw; ++i) {
    raw = (run.Mode().c_lflag & ICANON) == 0;
    if (!raw) usleep(10'000);
  }
  ASSERT_TRUE(raw) << "Wine never read from its console";
  run.Type("5 3 8 0 8\r");
  // Wine draws a trailing blank as an erase to the end of the line.
  ASSERT_TRUE(run.WaitFor("Szukana liczba jest na pozycji:3", 120s));
  ASSERT_TRUE(
      run.WaitFor("Aby kontynuowac, nacisnij dowolny klawisz . . .", 120s));
  EXPECT_EQ(run.Drain(500ms), "");
  EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
  run.Type("k");
  EXPECT_EQ(run.Status(60s), 0);
  EXPECT_EQ(run.Drain(200ms).find('k'), std::string::npos)
      << "the key is echoed";
}

}  // namespace
}  // namespace wb
