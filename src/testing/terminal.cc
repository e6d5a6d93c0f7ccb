/*
 * Runs a program on a pseudo-terminal, with the test at the master end, and drives tmux as a
 * second kind of screen. What the terminal shows passes through ReadSome into screen_, which
 * WaitFor searches and Drain slices; standard output led to a pipe gathers separately in
 * output_text_. Ended only peeks at the child, while Reap collects its status once the watchdog's
 * thread is joined, and sets pid_ to -1 so that later calls use the stored status_.
 */
#include "testing/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "testing/proc.h"

namespace wb::test {

// Compares field by field, since a memcmp of whole structs could differ in padding bytes alone.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TerminalRun::Terminal::Terminal(unsigned short columns) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  if (openpty(&master, &terminal, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // The program gets the terminal as its streams, and nothing more.
  for (const int fd : {master, terminal}) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
}

TerminalRun::Terminal::~Terminal() {
  if (master >= 0) close(master);
  if (terminal >= 0) close(terminal);
}

TerminalRun::TerminalRun(Launch launch)
    : terminal_(launch.columns), streams_(launch, -1) {
  // Taken before the program starts, so this is the state that Unread restores and that tests
  // compare with later modes.
  tcgetattr(terminal_.terminal, &before_);
  const Started started =
      StartProgram(launch, streams_, {terminal_.terminal, terminal_.master});
  pid_ = started.child;
  program_ = started.program;
  // Wrapped launches turn off the checks on single threads, and with no `written` function the
  // verdict leaves out where the dialogue stood.
  watchdog_ =
      WatchProgram(pid_, launch.command.front(), nullptr, !launch.Wrapped());
}

TerminalRun::~TerminalRun() {
  if (pid_ > 0) {
    // A test that failed, or ended early, leaves nothing running.
    if (!Ended()) {
      // Joins the watchdog's thread before the kill, so no look runs alongside it; Reap calls End
      // again and still gets any verdict.
      if (watchdog_) watchdog_->End();
      EndProcessTree(pid_);
    }
    Reap();
  }
}

std::string TerminalRun::Errors() const { return streams_.Errors(); }

std::string TerminalRun::Output() const { return streams_.Output(); }

bool TerminalRun::OutputShows(const std::string& text) {
  char buf[4096];
  // Searches all the text gathered so far, so a match split between two reads is still found. The
  // read blocks with no time limit of its own.
  while (output_text_.find(text) == std::string::npos) {
    const ssize_t got = read(streams_.OutPipe(), buf, sizeof buf);
    if (got <= 0) return false;
    output_text_.append(buf, static_cast<std::size_t>(got));
  }
  return true;
}

std::string TerminalRun::OutputAfter(const std::string& text,
                                     std::chrono::milliseconds limit) {
  pollfd p{streams_.OutPipe(), POLLIN, 0};
  char buf[4096];
  if (poll(&p, 1, static_cast<int>(limit.count())) > 0) {
    const ssize_t got = read(streams_.OutPipe(), buf, sizeof buf);
    if (got > 0) output_text_.append(buf, static_cast<std::size_t>(got));
  }
  // `text` must already be in output_text_, as after a true OutputShows: the result of find is
  // used unchecked.
  return output_text_.substr(output_text_.find(text) + text.size());
}

void TerminalRun::CloseOutput() { streams_.CloseOutPipe(); }

std::string TerminalRun::Unread() {
  termios raw = Mode();
  // In canonical mode a read would give only finished lines. Without it, and with VMIN and VTIME
  // both 0, the read returns at once with whatever is queued, even half a line.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(terminal_.terminal, TCSANOW, &raw);
  char buf[256];
  const ssize_t got = read(terminal_.terminal, buf, sizeof buf);
  tcsetattr(terminal_.terminal, TCSANOW, &before_);
  return got > 0 ? std::string(buf, static_cast<std::size_t>(got)) : "";
}

void TerminalRun::Type(const std::string& keys) {
  if (keys.empty()) return;
  // Bytes written to the master arrive as keystrokes, so the terminal's current mode decides what
  // a CR or a control character does.
  ASSERT_EQ(write(terminal_.master, keys.data(), keys.size()),
            static_cast<ssize_t>(keys.size()));
}

bool TerminalRun::WaitFor(const std::string& text,
                          std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The search covers everything shown since the start, so text that appeared before this call
  // counts at once.
  while (screen_.find(text) == std::string::npos) {
    if (!ReadSome(end)) return false;
  }
  return true;
}

std::string TerminalRun::Drain(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  const std::size_t start = screen_.size();
  // Goes on until the limit passes, or sooner if the program has ended and nothing is left to
  // read.
  while (ReadSome(end)) {
  }
  return screen_.substr(start);
}

bool TerminalRun::Ended() const {
  if (pid_ <= 0) return true;
  siginfo_t info{};
  // WNOWAIT leaves the child to be reaped later, so its pid stays reserved. With WNOHANG the call
  // also succeeds while the child runs; si_pid then stays 0, which the comparison tells apart.
  return waitid(P_PID, static_cast<id_t>(pid_), &info,
                WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid_;
}

void TerminalRun::Reap() {
  // The watchdog must stop before waitpid frees the pid, or a late look could examine and kill an
  // unrelated process that was given the same number.
  const std::string verdict = watchdog_ ? watchdog_->End() : "";
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A program killed by SIGKILL, signal 9, gives 128 + 9 = 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!verdict.empty()) ADD_FAILURE() << verdict;
}

int TerminalRun::Status(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    if (Ended()) {
      Reap();
      break;
    }
    // Checked after Ended, so even a limit of 0 notices a program that is already gone.
    if (std::chrono::steady_clock::now() > end) return -1;
    usleep(10'000);
  }
  return status_;
}

bool TerminalRun::Stopped(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Looks at program_, not pid_: as a job the program is a child of the process the test waits
    // for.
    const char state = StateOf(program_);
    if (state == '\0') return false;  // gone
    if (state == 'T') return true;
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(10'000);
  }
}

termios TerminalRun::Mode() const {
  termios now{};
  tcgetattr(terminal_.terminal, &now);
  return now;
}

bool TerminalRun::ModeBecomes(const termios& mode) {
  // 500 tries 10 ms apart make about 5 seconds.
  for (int i = 0; i < 500; ++i) {
    if (SameMode(Mode(), mode)) return true;
    usleep(10'000);
  }
  return false;
}

void TerminalRun::Signal(int sig) { kill(program_, sig); }

bool TerminalRun::ReadSome(std::chrono::steady_clock::time_point end) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The test holds the terminal open itself: that the program has gone
    // (or been ended) shows only as its end, looked for now and then.
    pollfd p{terminal_.master, POLLIN, 0};
    // Waits at most 100 ms at a time, so that the program's end is noticed well before a long
    // limit.
    const int ready =
        poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) return false;
    // Asked only when nothing is ready, so output left behind by an ended program is still read
    // first.
    if (ready == 0 && Ended()) return false;
  }
  char buf[4096];
  const ssize_t got = read(terminal_.master, buf, sizeof buf);
  if (got <= 0) return false;
  screen_.append(buf, static_cast<std::size_t>(got));
  return true;
}

// The pid in the socket name keeps test processes that run side by side on separate tmux servers.
Tmux::Tmux() : socket_("wb_test_" + std::to_string(getpid())) {}

Tmux::~Tmux() { Run({"kill-server"}); }

bool Tmux::Installed() { return access("/usr/bin/tmux", X_OK) == 0; }

std::string Tmux::Run(std::vector<std::string> args) {
  // Reading /dev/null as its configuration keeps the user's own tmux settings out of the tests.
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
    // _exit skips the exit handlers and stream buffers the child copied from the test process.
    _exit(127);
  }
  // While the parent held this writing end, the loop below would never see the end of the output.
  close(out[1]);
  std::string text;
  char buf[4096];
  // Reads to the end before waiting: a child blocked on a full pipe would never exit.
  for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<std::size_t>(got));
  }
  close(out[0]);
  waitpid(pid, nullptr, 0);
  return text;
}

std::vector<std::string> Tmux::Rows() {
  std::vector<std::string> rows;
  const std::string text = Run({"capture-pane", "-p", "-S", "-", "-t", "wb"});
  // "a\n\nb\n\n" splits into "a", "", "b" and ""; the loop after it then drops the last, while the
  // empty row in the middle stays.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    rows.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

bool HasRowStarting(const std::vector<std::string>& rows,
                    std::string_view start) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
    // rfind from position 0 can match only at the very start, so it does not scan the rest of the
    // row.
    return row.rfind(start, 0) == 0;
  });
}

// A failed ASSERT leaves only this function, so a caller has to check for a fatal failure before
// it goes on.
void ReachThePauseUnderWine(TerminalRun& run) {
  // Wine's console reads keys in raw mode, where Enter is a CR: type once
  // it has asked and switched the terminal over.
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania", 120s));
  bool raw = false;
  // 6000 tries 10 ms apart allow about a minute.
  for (int i = 0; i < 6000 && !raw; ++i) {
    raw = (run.Mode().c_lflag & ICANON) == 0;
    if (!raw) usleep(10'000);
  }
  ASSERT_TRUE(raw) << "Wine never read from its console";
  // Sorted, 5 3 8 becomes 3 5 8, which puts the final 8 at position 3, the reply awaited next.
  run.Type("5 3 8 0 8\r");
  // Wine draws a trailing blank as an erase to the end of the line.
  ASSERT_TRUE(run.WaitFor("Szukana liczba jest na pozycji:3", 120s));
  ASSERT_TRUE(
      run.WaitFor("Aby kontynuowac, nacisnij dowolny klawisz . . .", 120s));
}

bool WineNamed() {
  return std::getenv("WB_WINE_PROGRAM") != nullptr &&
         std::getenv("WB_WINE64") != nullptr;
}

// Call this only when WineNamed() holds, since getenv gives null for an unset variable.
Launch UnderWine() {
  Launch launch = OnTerminal();
  launch.command = {std::getenv("WB_WINE64"), std::getenv("WB_WINE_PROGRAM")};
  return launch;
}

}  // namespace wb::test
