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

// How the program is started on the terminal.
struct Launch {
  std::vector<std::string> command = {WB_PROGRAM};
  // Standard input from this file instead of the terminal.
  const char* input = nullptr;
  enum class Out { kTerminal, kNull, kPipe } out = Out::kTerminal;
  unsigned short columns = 80;
  std::vector<int> ignored;  // signals ignored when it starts
};

// The program with a pseudo-terminal as its controlling terminal and, unless
// the launch says otherwise, all three standard streams. The test keeps the
// terminal's own end open too, to read its settings after the program is
// gone.
class TerminalRun {
 public:
  explicit TerminalRun(Launch launch = {}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = launch.columns;
    if (openpty(&master_, &terminal_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    int pipe_ends[2] = {-1, -1};
    if (launch.out == Launch::Out::kPipe && pipe(pipe_ends) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    tcgetattr(terminal_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      login_tty(dup(terminal_));
      if (launch.input != nullptr) {
        dup2(open(launch.input, O_RDONLY), STDIN_FILENO);
      }
      if (launch.out == Launch::Out::kNull) {
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
      } else if (launch.out == Launch::Out::kPipe) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
      }
      // Ignored signals stay ignored across exec, as with a shell's
      // `trap ''`; and only those: the test itself may have been started
      // with some ignored, as a shell's background job is.
      for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE}) {
        signal(sig, SIG_DFL);
      }
      for (int sig : launch.ignored) signal(sig, SIG_IGN);
      std::vector<char*> argv;
      for (std::string& word : launch.command) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    output_ = pipe_ends[0];
  }
  ~TerminalRun() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(terminal_);
    if (output_ >= 0) close(output_);
  }

  // For Launch::Out::kPipe: reads standard output until `text` shows; false
  // if it ends first.
  bool OutputShows(const std::string& text) {
    char buf[4096];
    while (output_text_.find(text) == std::string::npos) {
      const ssize_t got = read(output_, buf, sizeof buf);
      if (got <= 0) return false;
      output_text_.append(buf, static_cast<std::size_t>(got));
    }
    return true;
  }
  // Closes the reading end of standard output: the reader goes away.
  void CloseOutput() {
    close(output_);
    output_ = -1;
  }

  // What was typed and is still unread on the terminal, once the program
  // is gone.
  std::string Unread() {
    termios raw = Mode();
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal_, TCSANOW, &raw);
    char buf[256];
    const ssize_t got = read(terminal_, buf, sizeof buf);
    tcsetattr(terminal_, TCSANOW, &before_);
    return got > 0 ? std::string(buf, static_cast<std::size_t>(got)) : "";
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
  int output_ = -1;
  std::string output_text_;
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

// The steps only add lines: each prompt still shows before the program
// waits, and the pause waits for its key as without them.
TEST(Pause, WaitsTheSameWithTheStepsShown) {
  Launch launch;
  launch.command.push_back("--kroki");
  TerminalRun run(launch);
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
  run.Type("5 3 8 0\n");
  ASSERT_TRUE(run.WaitFor("| przebiegow: 3, porownan: 6, zamian: 1, czas: "));
  ASSERT_TRUE(run.WaitFor("Podaj liczbe do wyszukania:\r\n"));
  EXPECT_EQ(run.Status(0ms), -1);
  run.Type("8\n");
  ASSERT_TRUE(
      run.WaitFor("| wynik: pozycja 3\r\n"
                  "Szukana liczba jest na pozycji:3\r\n" +
                  std::string(kPausePrompt)));
  EXPECT_EQ(run.Drain(300ms), "");
  EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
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

// A file of numbers whose sort takes about three seconds, whatever the
// kernel, the build and the threads: a small sort is timed here (the same
// code the program runs) and scaled up, the sort's time growing with the
// square of its size. The best of three timings, since another test may
// hold a CPU for a while. Removed with this.
class LongSortInput {
 public:
  LongSortInput() {
    double seconds = 1e9;
    for (int round = 0; round < 3; ++round) {
      std::vector<std::int32_t> sample(20'000);
      for (std::size_t i = 0; i < sample.size(); ++i) {
        sample[i] = static_cast<std::int32_t>(sample.size() - i);
      }
      const auto begin = std::chrono::steady_clock::now();
      RunBubblePasses(FastestBubbleKernel(), sample.data(), sample.size(),
                      sample.size());
      seconds = std::min(seconds, std::chrono::duration<double>(
                                      std::chrono::steady_clock::now() - begin)
                                      .count());
    }
    const int n = static_cast<int>(
        std::clamp(20'000.0 * std::sqrt(3.0 / std::max(seconds, 1e-6)),
                   20'000.0, 999'999.0));
    close(mkstemp(path_));
    std::ofstream file(path_);
    for (int i = n; i > 0; --i) file << i << '\n';
    file << "0 7\n";
  }
  ~LongSortInput() { std::remove(path_); }
  const char* path() const { return path_; }

 private:
  char path_[32] = "/tmp/wb_progress_XXXXXX";
};

// Whether the last progress line on `screen` is blanked out right after its
// last update, leaving the cursor at its start. Returns where the blank
// ends.
std::size_t ExpectProgressErased(const std::string& screen) {
  const std::size_t last = screen.rfind('%');
  EXPECT_NE(last, std::string::npos);
  if (last == std::string::npos) return 0;
  const std::size_t start = screen.rfind('\r', last);
  std::string blank(last - start + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  EXPECT_EQ(screen.substr(last + 1, blank.size()), blank);
  return last + 1 + blank.size();
}

TEST(Terminal, LongSortShowsItsProgressOnStandardErrorAndErasesIt) {
  const LongSortInput input;
  Launch launch;
  launch.input = input.path();
  launch.out = Launch::Out::kNull;
  TerminalRun run(launch);
  const bool shown = run.WaitFor("wyszukiwanie_binarne: sortowanie ", 120s);
  EXPECT_EQ(run.Status(120s), 0);
  ASSERT_TRUE(shown);
  run.Drain(200ms);
  // Nothing else is written after the blank.
  EXPECT_EQ(ExpectProgressErased(run.Screen()), run.Screen().size());
}

TEST(Terminal, ProgressKeepsToALineOfItsOwnWithinTheWidth) {
  const struct {
    unsigned short columns;
    const char* line;  // the progress line's start
  } cases[] = {
      {120, "\rwyszukiwanie_binarne: sortowanie "},
      {30, "\rsortowanie "},  // the whole line would wrap
  };
  const LongSortInput input;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    Launch launch;
    launch.input = input.path();
    launch.columns = c.columns;
    TerminalRun run(launch);
    const bool shown = run.WaitFor(c.line, 120s);
    ASSERT_TRUE(run.WaitFor("Podaj liczbe do wyszukania:\r\n", 120s));
    EXPECT_EQ(run.Status(120s), 0);
    ASSERT_TRUE(shown);
    const std::string& screen = run.Screen();
    // The first listing's line is ended before the progress shows, and the
    // dialogue's next text takes the erased line's place.
    const std::size_t first = screen.find(c.line);
    EXPECT_EQ(screen.substr(first - 4, 4), ", \r\n");
    const std::size_t next = screen.find("Wprowadzone liczby po posortowaniu");
    ASSERT_NE(next, std::string::npos);
    EXPECT_EQ(ExpectProgressErased(screen.substr(0, next)), next);
    if (c.columns < 40) {
      EXPECT_EQ(screen.find("wyszukiwanie_binarne: sortowanie"),
                std::string::npos);
    }
  }
}

TEST(Terminal, ASignalDuringTheSortErasesTheProgress) {
  const struct {
    const char* name;
    const char* keys;  // typed at the terminal, or
    int sig;           // sent to the program
  } cases[] = {
      {"Ctrl-C", "\x03", SIGINT},
      {"SIGTERM", "", SIGTERM},
  };
  const LongSortInput input;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.input = input.path();
    launch.out = Launch::Out::kNull;
    TerminalRun run(launch);
    ASSERT_TRUE(run.WaitFor("wyszukiwanie_binarne: sortowanie ", 120s));
    run.Type(c.keys);
    if (c.keys[0] == '\0') run.Signal(c.sig);
    EXPECT_EQ(run.Status(), 128 + c.sig);
    run.Drain(200ms);
    std::string screen = run.Screen();
    // The terminal's own echo of Ctrl-C.
    if (const std::size_t echo = screen.rfind("^C");
        echo != std::string::npos) {
      screen.erase(echo, 2);
    }
    EXPECT_EQ(ExpectProgressErased(screen), screen.size());
  }
}

TEST(Input, EndsAtTheFirstEndOfInputFromTheTerminal) {
  TerminalRun run;
  // The first Ctrl-D hands over the unfinished line, the second says the
  // input has ended: no third is needed, for the entry nor the sought value.
  run.Type("4 9 12\x04\x04");
  EXPECT_TRUE(run.WaitFor("dane skonczyly sie przed zerem", 10s));
  EXPECT_TRUE(
      run.WaitFor("Wprowadzone liczby po posortowaniu\r\n4, 9, 12, ", 10s));
  EXPECT_TRUE(run.WaitFor("brak liczby do wyszukania", 10s));
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt), 10s));
  run.Type("k");
  EXPECT_EQ(run.Status(), 1);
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

TEST(Pause, UsesUpTheWholeKey) {
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"a letter", "k"},
      {"Up", "\033[A"},
      {"F5", "\033[15~"},
      {"F1", "\033OP"},
      {"a Polish letter", "\xc4\x85"},
      {"a four-byte letter", "\xf0\x9f\x99\x82"},
      {"Alt and a letter", "\033k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    run.Type("1 2 0 2\n");
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
    // Typed together with the next key, as a fast typist would: only the
    // first key is the pause's.
    run.Type(c.key + "x");
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Unread(), "x") << "left for the shell";
  }
}

TEST(Pause, ReportsAPromptItCannotWriteAndDoesNotWait) {
  Launch launch;
  launch.out = Launch::Out::kPipe;
  launch.ignored = {SIGPIPE};
  TerminalRun run(launch);
  run.Type("5 3 8 0\n");
  ASSERT_TRUE(run.OutputShows("Podaj liczbe do wyszukania:\n"));
  run.CloseOutput();
  run.Type("\x04");  // no sought value: nothing to write before the prompt
  EXPECT_TRUE(
      run.WaitFor("wyszukiwanie_binarne: blad zapisu: odbiorca zamknal potok"));
  EXPECT_EQ(run.Status(10s), 1) << "waited for a key nobody was asked for";
  EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
}

TEST(Pause, KeepsIgnoredSignalsIgnored) {
  const struct {
    const char* name;
    int sig;
    const char* keys;  // typed at the terminal, or the signal is sent
  } cases[] = {
      {"Ctrl-C in the background", SIGINT, "\x03"},
      {"hang-up under nohup", SIGHUP, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.ignored = {c.sig};
    TerminalRun run(launch);
    run.Type("1 0 1\n");
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
    run.Type(c.keys);
    if (c.keys[0] == '\0') run.Signal(c.sig);
    EXPECT_EQ(run.Status(500ms), -1) << "ended by an ignored signal";
    run.Type("k");
    EXPECT_EQ(run.Status(), 0);
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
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
  Launch launch;
  launch.command = {wine, program};
  TerminalRun run(launch);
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
