// The program on a real (pseudo-)terminal, run as a user at a console would
// run it: the prompts, the sort's progress line and the closing pause.
#include "console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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
  // kFile: a file that may grow to out_limit bytes and no further.
  enum class Out { kTerminal, kNull, kPipe, kFile } out = Out::kTerminal;
  std::size_t out_limit = 0;
  // Standard error to a file instead of the terminal.
  bool err_to_file = false;
  // The terminal left non-blocking, as a program before may leave it.
  bool nonblocking = false;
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
    int out_file = -1;
    if (launch.out == Launch::Out::kFile) out_file = MakeTemp(out_path_);
    if (launch.err_to_file) err_file_ = MakeTemp(err_path_);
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
      } else if (launch.out == Launch::Out::kFile) {
        dup2(out_file, STDOUT_FILENO);
        // Past the limit a write fails with EFBIG instead of a signal.
        signal(SIGXFSZ, SIG_IGN);
        const auto limit = static_cast<rlim_t>(launch.out_limit);
        const rlimit file_size{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(126);
      }
      if (launch.err_to_file) dup2(err_file_, STDERR_FILENO);
      // On the terminal's one open file, which all its descriptors share.
      if (launch.nonblocking) {
        fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK);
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
    if (out_file >= 0) close(out_file);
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
    if (!out_path_.empty()) std::remove(out_path_.c_str());
    if (err_file_ >= 0) {
      close(err_file_);
      std::remove(err_path_.c_str());
    }
  }

  // A new file, named in `path`.
  static int MakeTemp(std::string& path) {
    char name[] = "/tmp/wb_terminal_XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    return fd;
  }

  // For Launch::err_to_file: what the program wrote there.
  std::string Errors() const {
    std::ifstream in(err_path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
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
  // For Launch::Out::kPipe: what came after `text`, which has shown, and
  // what more comes within `limit`.
  std::string OutputAfter(const std::string& text,
                          std::chrono::milliseconds limit) {
    pollfd p{output_, POLLIN, 0};
    char buf[4096];
    if (poll(&p, 1, static_cast<int>(limit.count())) > 0) {
      const ssize_t got = read(output_, buf, sizeof buf);
      if (got > 0) output_text_.append(buf, static_cast<std::size_t>(got));
    }
    return output_text_.substr(output_text_.find(text) + text.size());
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
  int err_file_ = -1;
  std::string out_path_;
  std::string err_path_;
  std::string output_text_;
  pid_t pid_ = -1;
  termios before_{};
  std::string screen_;
};

TEST(Pause, WaitsForOneKeyWithoutEchoThenRestoresTheTerminal) {
  // A terminal left non-blocking is a terminal all the same.
  for (const bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
    Launch launch;
    launch.nonblocking = nonblocking;
    TerminalRun run(launch);
    ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
    run.Type("5 3 8 0 8\n");
    ASSERT_TRUE(run.WaitFor("Szukana liczba jest na pozycji:3\r\n" +
                            std::string(kPausePrompt)));
    EXPECT_EQ(run.Drain(300ms), "");
    EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
    // The dialogue and the echo of the line typed, nothing else: a sort this
    // quick shows no progress.
    EXPECT_EQ(run.Screen(),
              "Program wyszukuje liczbe metoda wyszukiwania binarnego\r\n"
              "Podaj liczby do posortowania i wyszukania\r\n"
              "5 3 8 0 8\r\n"
              "Wprowadzone liczby\r\n5, 3, 8, \r\n"
              "Wprowadzone liczby po posortowaniu\r\n3, 5, 8, \r\n"
              "Podaj liczbe do wyszukania:\r\n"
              "Szukana liczba jest na pozycji:3\r\n" +
                  std::string(kPausePrompt));
    const termios waiting = run.Mode();
    EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_TRUE(waiting.c_lflag & ISIG) << "Ctrl-C must still work";

    run.Type("k");
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Drain(100ms), "\r\n") << "the key is not echoed";
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
}

TEST(Pause, DiscardsKeysTypedBeforeItsPrompt) {
  TerminalRun run;
  // Typed with the last line, before the prompt: not the key it waits for.
  run.Type("1 0 1\nk");
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
  EXPECT_EQ(run.Status(300ms), -1) << "took a key typed before the prompt";
  run.Type("q");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.Unread(), "");
}

// The steps only add lines: each prompt still shows before the program
// waits, and the pause waits for its key as without them.
TEST(Pause, WaitsTheSameWithTheStepsShown) {
  Launch launch;
  launch.command.push_back("--kroki");
  TerminalRun run(launch);
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
  run.Type("5 3 8 0\n");
  ASSERT_TRUE(run.WaitFor("| przebiegow: 3, porownan: 6, zamian: 1\r\n"));
  ASSERT_TRUE(run.WaitFor("Podaj liczbe do wyszukania:\r\n"));
  EXPECT_EQ(run.Status(0ms), -1);
  run.Type("8\n");
  ASSERT_TRUE(
      run.WaitFor("| wynik: pozycja 3\r\n"
                  "| sprawdzone srodki: 2, najwiecej dla n = 3: floor(log2 3) "
                  "+ 1 = 2\r\n"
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

// A file of numbers whose sort takes the program about three seconds on an
// idle machine, whatever the kernel, the build and the CPUs: a small sort is
// timed on one thread (the code the program runs) and scaled up, by the
// square of the size and the program's threads. Timed in processor time: a
// wall clock would count the waits for a CPU on a machine busy with other
// tests, and choose a sort too short to show any progress. Or the full
// table, for a test that stops the sort: it cannot end first. Removed with
// this.
class LongSortInput {
 public:
  enum class Length { kSeconds, kFullTable };

  explicit LongSortInput(Length length = Length::kSeconds) {
    const int n = length == Length::kFullTable ? 999'999 : CalibratedSize();
    close(mkstemp(path_));
    std::ofstream file(path_);
    for (int i = n; i > 0; --i) file << i << '\n';
    file << "0 7\n";
  }
  ~LongSortInput() { std::remove(path_); }
  const char* path() const { return path_; }
  // The end of the first listing, which counts down to 1.
  static constexpr const char* kListingEnd = ", 3, 2, 1, \n";

 private:
  static int CalibratedSize() {
    Threading one;
    one.threads = 1;
    double seconds = 1e9;
    for (int round = 0; round < 3; ++round) {
      std::vector<std::int32_t> sample(20'000);
      for (std::size_t i = 0; i < sample.size(); ++i) {
        sample[i] = static_cast<std::int32_t>(sample.size() - i);
      }
      const double begin = ThreadSeconds();
      RunBubblePasses(FastestBubbleKernel(), sample.data(), sample.size(),
                      sample.size(), nullptr, one);
      seconds = std::min(seconds, ThreadSeconds() - begin);
    }
    const double cpus = static_cast<double>(AvailableCpus());
    return static_cast<int>(
        std::clamp(20'000.0 * std::sqrt(3.0 * cpus / std::max(seconds, 1e-6)),
                   20'000.0, 999'999.0));
  }

  static double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) +
           1e-9 * static_cast<double>(now.tv_nsec);
  }

  char path_[32] = "/tmp/wb_progress_XXXXXX";
};

// Whether the last progress line on `screen` is erased right after its last
// update: the draw's own return to the line's start, then back there again
// and erased to the end of the screen. Returns where the erase ends.
std::size_t ExpectProgressErased(const std::string& screen) {
  const std::size_t last = screen.rfind('%');
  EXPECT_NE(last, std::string::npos);
  if (last == std::string::npos) return 0;
  const std::string erase = "\r\r\033[K\033[C\033[J\r";
  EXPECT_EQ(screen.substr(last + 1, erase.size()), erase);
  return last + 1 + erase.size();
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

TEST(Terminal, NoProgressWhereStandardErrorIsNoTerminal) {
  const LongSortInput input;
  Launch launch;
  launch.input = input.path();
  launch.out = Launch::Out::kNull;
  launch.err_to_file = true;
  TerminalRun run(launch);
  EXPECT_EQ(run.Status(120s), 0);
  EXPECT_EQ(run.Errors(), "");
  EXPECT_EQ(run.Drain(100ms), "");
}

// The listing is with its reader while the sort runs: it is not held back
// until the sort ends. Standard error is no terminal, so no progress line
// flushes it either.
TEST(Terminal, TheFirstListingShowsBeforeTheSortEnds) {
  const LongSortInput input;
  Launch launch;
  launch.input = input.path();
  launch.out = Launch::Out::kPipe;
  launch.err_to_file = true;
  TerminalRun run(launch);
  ASSERT_TRUE(run.OutputShows(LongSortInput::kListingEnd));
  // Seconds of sorting follow: the next heading is not yet there.
  const std::string after = run.OutputAfter(LongSortInput::kListingEnd, 300ms);
  EXPECT_TRUE(after.empty())
      << "the listing came only after the sort: " << after.substr(0, 40);
  EXPECT_TRUE(run.OutputShows("Szukana liczba jest na pozycji:7\n"));
  EXPECT_EQ(run.Status(120s), 0);
}

TEST(Terminal, ProgressKeepsToALineOfItsOwnWithinTheWidth) {
  const struct {
    unsigned short columns;
    const char* line;  // the progress line's start
  } cases[] = {
      {120, "\r\033[K\033[C\033[J\rwyszukiwanie_binarne: sortowanie "},
      {30, "\r\033[K\033[C\033[J\rsortowanie "},  // the whole line would wrap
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

// Standard output elsewhere, where no width can be read: the width is
// standard error's, where the line stands.
TEST(Terminal, ProgressTakesTheWidthOfStandardErrorsTerminal) {
  const LongSortInput input;
  Launch launch;
  launch.input = input.path();
  launch.out = Launch::Out::kNull;
  launch.columns = 30;
  TerminalRun run(launch);
  EXPECT_TRUE(run.WaitFor("\rsortowanie ", 120s));
  EXPECT_EQ(run.Status(120s), 0);
  run.Drain(100ms);
  EXPECT_EQ(run.Screen().find("wyszukiwanie_binarne: sortowanie"),
            std::string::npos);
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
  const LongSortInput input(LongSortInput::Length::kFullTable);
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

  // Twice: the first stop must not use up what the second needs.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    run.Type("\x1a");
    EXPECT_TRUE(run.ModeBecomes(run.ModeBefore())) << "stopped in key mode";
    EXPECT_EQ(run.Status(0ms), -1);

    run.Signal(SIGCONT);
    EXPECT_TRUE(run.ModeBecomes(waiting)) << "continued without key mode";
  }
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
}

TEST(Pause, UsesUpTheWholeKey) {
  const struct {
    const char* name;
    std::string key;
    std::chrono::milliseconds gap;  // between the key's bytes
  } cases[] = {
      {"a letter", "k", 0ms},
      {"Up", "\033[A", 0ms},
      {"F5", "\033[15~", 0ms},
      {"F1", "\033OP", 0ms},
      {"a Polish letter", "\xc4\x85", 0ms},
      {"a four-byte letter", "\xf0\x9f\x99\x82", 0ms},
      {"Alt and a letter", "\033k", 0ms},
      // As over a slow link: still one key.
      {"Up, byte by byte", "\033[A", 10ms},
      {"a Polish letter, byte by byte", "\xc4\x85", 10ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    run.Type("1 2 0 2\n");
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
    for (std::size_t i = 0; c.gap > 0ms && i + 1 < c.key.size(); ++i) {
      run.Type(c.key.substr(i, 1));
      std::this_thread::sleep_for(c.gap);
    }
    // Typed together with the next key, as a fast typist would: only the
    // first key is the pause's.
    run.Type((c.gap > 0ms ? c.key.substr(c.key.size() - 1) : c.key) + "x");
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Unread(), "x") << "left for the shell";
  }
}

// Counts the times `text` shows in `screen`.
std::size_t Occurrences(const std::string& screen, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = screen.find(text); at != std::string::npos;
       at = screen.find(text, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Pause, ReportsAPromptItCannotWriteAndDoesNotWait) {
  const std::string dialogue =
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n"
      "Wprowadzone liczby\n5, 3, 8, \n"
      "Wprowadzone liczby po posortowaniu\n3, 5, 8, \n"
      "Podaj liczbe do wyszukania:\n"
      "Szukana liczba jest na pozycji:3\n";
  const struct {
    const char* name;
    Launch::Out out;
    const char* keys;  // typed once the reader of a pipe has gone
    const char* message;
  } cases[] = {
      // No sought value: nothing to write before the prompt.
      {"the reader gone", Launch::Out::kPipe, "\x04",
       "blad zapisu: odbiorca zamknal potok"},
      // Nor is the prompt tried after the answer failed.
      {"the reader gone before the answer", Launch::Out::kPipe, "8\n",
       "blad zapisu: odbiorca zamknal potok"},
      // The whole dialogue written, and only the prompt failing.
      {"a file that holds just the dialogue", Launch::Out::kFile, "",
       "blad zapisu: plik jest za duzy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.out = c.out;
    launch.out_limit = dialogue.size();
    launch.ignored = {SIGPIPE};
    TerminalRun run(launch);
    if (c.out == Launch::Out::kPipe) {
      run.Type("5 3 8 0\n");
      ASSERT_TRUE(run.OutputShows("Podaj liczbe do wyszukania:\n"));
      run.CloseOutput();
      run.Type(c.keys);
    } else {
      run.Type("5 3 8 0 8\n");
    }
    EXPECT_TRUE(run.WaitFor(std::string("wyszukiwanie_binarne: ") + c.message));
    EXPECT_EQ(run.Status(10s), 1) << "waited for a key nobody was asked for";
    run.Drain(100ms);
    EXPECT_EQ(Occurrences(run.Screen(), "wyszukiwanie_binarne: blad zapisu"),
              1u)
        << run.Screen();
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
}

// A terminal left non-blocking with its screen behind: the messages wait
// for room rather than get lost.
TEST(Terminal, ANonBlockingTerminalShowsEveryMessage) {
  constexpr std::size_t kJunk = 3000;  // far more than a terminal buffers
  char path[] = "/tmp/wb_junk_XXXXXX";
  close(mkstemp(path));
  {
    std::ofstream file(path);
    for (std::size_t i = 0; i < kJunk; ++i) file << "x ";
    file << "5 0 5\n";
  }
  Launch launch;
  launch.input = path;
  launch.out = Launch::Out::kNull;
  launch.nonblocking = true;
  TerminalRun run(launch);
  std::this_thread::sleep_for(500ms);
  int status = -1;
  for (int i = 0; i < 300 && status == -1; ++i) {
    run.Drain(100ms);
    status = run.Status(0ms);
  }
  run.Drain(100ms);
  std::remove(path);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Occurrences(run.Screen(), "wyszukiwanie_binarne: pominieto 'x'"),
            kJunk);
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

// After Ctrl-Z and `fg` the shell has written over the screen: the pause
// shows its prompt again before it waits on.
TEST(Pause, ShowsThePromptAgainAfterAStopAndContinue) {
  TerminalRun run;
  run.Type("1 0 1\n");
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
  run.Type("\x1a");
  ASSERT_TRUE(run.ModeBecomes(run.ModeBefore())) << "never stopped";
  run.Signal(SIGCONT);
  const std::string prompt(kPausePrompt);
  EXPECT_TRUE(run.WaitFor(prompt + prompt, 10s)) << run.Screen();
  EXPECT_EQ(run.Status(0ms), -1);
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
}

// Ctrl-D in the middle of a typed line: the message that follows starts on
// a line of its own instead of after the typed text.
TEST(Input, AMessageAfterAnUnfinishedLineStartsOnItsOwn) {
  const struct {
    const char* name;
    const char* keys;
    const char* screen;
  } cases[] = {
      {"Ctrl-D twice after the text", "5 3\x04\x04",
       "5 3\r\nwyszukiwanie_binarne: dane skonczyly sie przed zerem\r\n"},
      {"Ctrl-D on a line of its own", "5 3\n\x04",
       "5 3\r\nwyszukiwanie_binarne: dane skonczyly sie przed zerem\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
    run.Type(c.keys);
    EXPECT_TRUE(run.WaitFor("dane skonczyly sie przed zerem\r\n", 10s));
    EXPECT_NE(run.Screen().find(c.screen), std::string::npos) << run.Screen();
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt), 10s));
    run.Type("k");
    EXPECT_EQ(run.Status(), 1);
  }
}

// tmux as the terminal, for what a user sees on a screen that rewraps its
// lines when the window changes width, as most terminals now do. The tmux
// server is the test's own and goes with this.
class Tmux {
 public:
  Tmux() : socket_("wb_test_" + std::to_string(getpid())) {}
  ~Tmux() { Run({"kill-server"}); }

  static bool Installed() { return access("/usr/bin/tmux", X_OK) == 0; }

  // Runs a tmux command and returns its standard output.
  std::string Run(std::vector<std::string> args) {
    args.insert(args.begin(),
                {"/usr/bin/tmux", "-L", socket_, "-f", "/dev/null"});
    int out[2];
    if (pipe(out) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDERR_FILENO);
      std::vector<char*> argv;
      for (std::string& word : args) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) {
      text.append(buf, static_cast<std::size_t>(got));
    }
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return text;
  }

  // The rows of the screen and of its history, without the empty ones at
  // the bottom.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const std::string text = Run({"capture-pane", "-p", "-S", "-", "-t", "wb"});
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      rows.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

 private:
  std::string socket_;
};

bool HasRowStarting(const std::vector<std::string>& rows,
                    std::string_view start) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
    return row.rfind(start, 0) == 0;
  });
}

TEST(Terminal, ProgressIsErasedWhenTheWindowNarrowsDuringTheSort) {
  if (!Tmux::Installed()) GTEST_SKIP() << "needs tmux";
  const LongSortInput input;
  Tmux tmux;
  tmux.Run({"new-session", "-d", "-s", "wb", "-x", "60", "-y", "12",
            std::string("printf 'start\\n'; ") + WB_PROGRAM + " < " +
                input.path() + " > /dev/null; echo rc=$?; sleep 600"});
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  const auto wait_for = [&](std::string_view start) {
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> rows = tmux.Rows();
      if (HasRowStarting(rows, start) || HasRowStarting(rows, "rc=")) {
        return rows;
      }
      usleep(20'000);
    }
    return std::vector<std::string>{};
  };
  // The whole line first, on 60 columns; then a window narrower than it,
  // which tmux rewraps onto two rows.
  ASSERT_TRUE(HasRowStarting(wait_for("wyszukiwanie_binarne: sortowanie "),
                             "wyszukiwanie_binarne: sortowanie "));
  tmux.Run({"resize-window", "-t", "wb", "-x", "20"});
  // The next draw, if the sort has not ended by then, stands alone on the
  // screen.
  if (const std::vector<std::string> rows = wait_for("sortowanie ");
      !HasRowStarting(rows, "rc=")) {
    ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], "start");
    EXPECT_EQ(rows[1].rfind("sortowanie ", 0), 0u) << rows[1];
    EXPECT_EQ(rows[1].find('%'), rows[1].size() - 1) << rows[1];
  }
  // Once it has ended, nothing of the line is left, in the window or in its
  // history.
  EXPECT_EQ(wait_for("rc="), (std::vector<std::string>{"start", "rc=0"}));
}

// The Windows build's pause under Wine, on a real terminal, which Wine
// turns into a console. windows/test.sh runs this with the program and
// Wine's loader named; elsewhere it is skipped.
// Starts the Windows program under Wine on `run`'s terminal, types a whole
// dialogue and waits for the pause's prompt.
void ReachThePauseUnderWine(TerminalRun& run) {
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
}

Launch UnderWine() {
  Launch launch;
  launch.command = {std::getenv("WB_WINE64"), std::getenv("WB_WINE_PROGRAM")};
  return launch;
}

#define WB_SKIP_WITHOUT_WINE()                                               \
  if (std::getenv("WB_WINE_PROGRAM") == nullptr ||                           \
      std::getenv("WB_WINE64") == nullptr) {                                 \
    GTEST_SKIP() << "needs WB_WINE_PROGRAM and WB_WINE64 (windows/test.sh)"; \
  }

TEST(WindowsPauseUnderWine, WaitsForOneKeyWithoutEcho) {
  WB_SKIP_WITHOUT_WINE();
  TerminalRun run(UnderWine());
  ReachThePauseUnderWine(run);
  if (HasFatalFailure()) return;
  EXPECT_EQ(run.Drain(500ms), "");
  EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
  run.Type("k");
  EXPECT_EQ(run.Status(60s), 0);
  EXPECT_EQ(run.Drain(200ms).find('k'), std::string::npos)
      << "the key is echoed";
}

// Every key ends the pause at once, whole, and the line is ended however
// the pause ends: Ctrl-C ends the program as on Windows, with
// STATUS_CONTROL_C_EXIT (0xC000013A), of which a Unix parent sees 0x3A.
TEST(WindowsPauseUnderWine, EveryKeyEndsItAndTheLine) {
  WB_SKIP_WITHOUT_WINE();
  const struct {
    const char* name;
    const char* keys;
    int status;
  } cases[] = {
      {"Escape", "\033", 0}, {"F5", "\033[15~", 0},    {"Up", "\033[A", 0},
      {"a letter", "k", 0},  {"Ctrl-C", "\x03", 0x3a},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run(UnderWine());
    ReachThePauseUnderWine(run);
    if (HasFatalFailure()) return;
    const std::size_t prompt = run.Screen().rfind(". . .");
    run.Type(c.keys);
    // Not the next key: none comes.
    const int status = run.Status(30s);
    EXPECT_EQ(status, c.status);
    if (status == -1) continue;  // Wine still holds the terminal
    run.Drain(200ms);
    EXPECT_NE(run.Screen().find('\n', prompt), std::string::npos)
        << "the pause's line is not ended";
    EXPECT_EQ(run.Unread(), "") << "left for the shell";
  }
}

}  // namespace
}  // namespace wb
