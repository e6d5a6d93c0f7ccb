/*
 * Runs a program on a pseudo-terminal and lets a test act as the person at it. The constructor
 * forks the program, and the test keeps both ends: keys go in through the master, and what comes
 * out there gathers in `screen_`, filled by ReadSome for WaitFor and Drain. Standard output sent
 * to a pipe gathers apart, in `output_text_`. `pid_` is the child to wait for, `program_` the
 * process to signal and look at; they differ only under job control. Status or the destructor
 * collects the child through Reap, once. Tmux instead reads a pane's rows through tmux commands.
 */
#include "test_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wb::test {

// Compares flags and control characters only; line speeds do not count.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TerminalRun::TerminalRun(Launch launch) {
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
  // Taken before the fork, so that it is the mode the program found, whatever it sets later.
  tcgetattr(terminal_, &before_);
  int out_file = -1;
  if (launch.out == Launch::Out::kFile) out_file = MakeTemp(out_path_);
  if (launch.err_to_file) err_file_ = MakeTemp(err_path_);
  int job_ends[2] = {-1, -1};
  if (launch.job_control && pipe(job_ends) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    if (job_ends[0] >= 0) close(job_ends[0]);
    // login_tty closes the descriptor it is given once the streams are set, so it gets a copy;
    // `terminal_` is needed again below. It also replaces all three streams, so the redirections
    // must come after it.
    login_tty(dup(terminal_));
    if (launch.input != nullptr) {
      dup2(open(launch.input, O_RDONLY), STDIN_FILENO);
    }
    if (launch.out == Launch::Out::kNull) {
      dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    } else if (launch.out == Launch::Out::kPipe) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      // With these copies closed, the pipe ends when the program's output does, and breaks when
      // the test closes its reading end.
      close(pipe_ends[0]);
      close(pipe_ends[1]);
    } else if (launch.out == Launch::Out::kFile) {
      dup2(out_file, STDOUT_FILENO);
      if (launch.out_limit > 0) {
        // Past the limit a write fails with EFBIG instead of a signal.
        signal(SIGXFSZ, SIG_IGN);
        const auto limit = static_cast<rlim_t>(launch.out_limit);
        const rlimit file_size{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(126);
      }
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
    // Before the job's fork, so that the program inherits it.
    if (launch.one_cpu && KeepToOneCpu() != 0) {
      static const char kRefused[] = "cannot keep to one CPU\n";
      (void)!write(STDERR_FILENO, kRefused, sizeof kRefused - 1);
      _exit(126);
    }
    if (launch.job_control) RunAsAJob(job_ends[1]);
    std::vector<char*> argv;
    for (std::string& word : launch.command) argv.push_back(word.data());
    argv.push_back(nullptr);
    // No search of PATH: the command's first word must be a path. 127 tells that it could not be
    // started.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // A write end left open here would keep OutputShows from ever seeing the end of the output.
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  if (out_file >= 0) close(out_file);
  output_ = pipe_ends[0];
  program_ = pid_;
  if (launch.job_control) {
    // Closed before the read, so that a leader which exits without writing gives an end of file,
    // reported below, rather than a wait without end.
    close(job_ends[1]);
    if (read(job_ends[0], &program_, sizeof program_) !=
        static_cast<ssize_t>(sizeof program_)) {
      ADD_FAILURE() << "the program was never started as a job";
    }
    close(job_ends[0]);
  }
  // Wine's own threads are not the program's.
  watchdog_ = std::make_unique<Watchdog>(pid_, launch.command.front(), nullptr,
                                         launch.command.front() == WB_PROGRAM);
}

// In the terminal's session leader, about to start the program: starts it
// instead as a shell starts a job, in a process group of its own in the
// foreground, which makes a stop real (the stop of a session leader's own
// group, which has no parent in the session, would be discarded). Tells
// the test the program's process id through `pid_out`, then waits and ends
// as the program does. Returns in the program's process.
void TerminalRun::RunAsAJob(int pid_out) {
  const pid_t program = fork();
  if (program == 0) {
    close(pid_out);
    // Done here and in the parent as well: whichever runs first, the group exists before either
    // goes on.
    setpgid(0, 0);
    // Into the foreground: allowed from the background with SIGTTOU held.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetpgrp(STDIN_FILENO, getpid());
    // The signal mask survives exec, so the program must get back the one it would have had.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  setpgid(program, program);
  if (write(pid_out, &program, sizeof program) !=
      static_cast<ssize_t>(sizeof program)) {
    _exit(125);
  }
  close(pid_out);
  int status = 0;
  // Without WUNTRACED a stop of the program does not end this wait; only its exit or death does.
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  // As a shell reports it: a program ended by SIGINT, signal 2, gives 130.
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

TerminalRun::~TerminalRun() {
  if (pid_ > 0) {
    // A test that failed, or ended early, leaves nothing running.
    if (!Ended()) {
      if (watchdog_) watchdog_->End();
      EndProcessTree(pid_);
    }
    Reap();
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

int TerminalRun::MakeTemp(std::string& path) {
  char name[] = "/tmp/wb_terminal_XXXXXX";
  const int fd = mkstemp(name);
  path = name;
  return fd;
}

// Opens the file anew by its path, so reading does not move the offset the program writes at.
// Empty if errors were not sent to a file.
std::string TerminalRun::Errors() const {
  std::ifstream in(err_path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TerminalRun::Output() const {
  std::ifstream in(out_path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Searches all output read so far, so a text split between two reads is found. The reads block
// with no time limit; false means the pipe ended or failed first.
bool TerminalRun::OutputShows(const std::string& text) {
  char buf[4096];
  while (output_text_.find(text) == std::string::npos) {
    const ssize_t got = read(output_, buf, sizeof buf);
    if (got <= 0) return false;
    output_text_.append(buf, static_cast<std::size_t>(got));
  }
  return true;
}

// Waits for at most one arrival, then returns all that follows the first `text`: with "ab12" read
// and "ab" given, "12". `text` must have been read already, as after OutputShows returned true,
// since the search result is used unchecked.
std::string TerminalRun::OutputAfter(const std::string& text,
                                     std::chrono::milliseconds limit) {
  pollfd p{output_, POLLIN, 0};
  char buf[4096];
  if (poll(&p, 1, static_cast<int>(limit.count())) > 0) {
    const ssize_t got = read(output_, buf, sizeof buf);
    if (got > 0) output_text_.append(buf, static_cast<std::size_t>(got));
  }
  return output_text_.substr(output_text_.find(text) + text.size());
}

// The test holds the only reading end, so the program's next write meets a broken pipe. The -1
// keeps the destructor from closing the number again.
void TerminalRun::CloseOutput() {
  close(output_);
  output_ = -1;
}

// Takes, up to 256 bytes, the typed keys the program left. Without ICANON an unfinished line
// counts too, and with VMIN and VTIME 0 the read returns at once when there is nothing. TCSANOW
// keeps waiting input, which TCSAFLUSH would discard. Afterwards the mode is the one from before
// the program, not the one found here.
std::string TerminalRun::Unread() {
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

// The terminal treats these bytes as keys, so a control character may become a signal, depending
// on the mode.
void TerminalRun::Type(const std::string& keys) {
  if (keys.empty()) return;
  ASSERT_EQ(write(master_, keys.data(), keys.size()),
            static_cast<ssize_t>(keys.size()));
}

// Looks through the whole screen text since the start: a text shown earlier counts at once, even
// one already waited for.
bool TerminalRun::WaitFor(const std::string& text,
                          std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (screen_.find(text) == std::string::npos) {
    if (!ReadSome(end)) return false;
  }
  return true;
}

// Reads until the limit passes or the program has ended and gone quiet, and returns only what
// arrived during this call.
std::string TerminalRun::Drain(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  const std::size_t start = screen_.size();
  while (ReadSome(end)) {
  }
  return screen_.substr(start);
}

bool TerminalRun::Ended() const {
  if (pid_ <= 0) return true;
  siginfo_t info{};
  // WNOWAIT leaves the ended child to be collected by Reap. With WNOHANG the call succeeds for a
  // running child too, leaving `si_pid` 0, hence the second test.
  return waitid(P_PID, static_cast<id_t>(pid_), &info,
                WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid_;
}

void TerminalRun::Reap() {
  // The watchdog ends before the wait: once the child is collected, its process id may be given to
  // another process.
  const std::string verdict = watchdog_ ? watchdog_->End() : "";
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!verdict.empty()) ADD_FAILURE() << verdict;
}

// Returns -1 if the program outlasts the limit. Once it is collected, later calls return the kept
// status at once.
int TerminalRun::Status(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    if (Ended()) {
      Reap();
      break;
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    usleep(10'000);
  }
  return status_;
}

bool TerminalRun::Stopped(std::chrono::milliseconds limit) {
  const std::string stat = "/proc/" + std::to_string(program_) + "/stat";
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The state follows the command's name, in parentheses.
    std::ifstream in(stat);
    const std::string line((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    // The last parenthesis, since the name may hold some itself: in "42 (a) b) T 1" the state is
    // still found as T.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return false;  // gone
    if (line.compare(name_end, 3, ") T") == 0) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(10'000);
  }
}

termios TerminalRun::Mode() const {
  termios now{};
  tcgetattr(terminal_, &now);
  return now;
}

// Tries 500 times, 10 ms apart: about five seconds before it gives up.
bool TerminalRun::ModeBecomes(const termios& mode) {
  for (int i = 0; i < 500; ++i) {
    if (SameMode(Mode(), mode)) return true;
    usleep(10'000);
  }
  return false;
}

// Under job control the leader is spared, and lives to pass on how the program ended.
void TerminalRun::Signal(int sig) { kill(program_, sig); }

bool TerminalRun::ReadSome(std::chrono::steady_clock::time_point end) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The test holds the terminal open itself: that the program has gone
    // (or been ended) shows only as its end, looked for now and then.
    pollfd p{master_, POLLIN, 0};
    const int ready =
        poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) return false;
    // Looked at only when nothing is waiting, so the last output of an ended program is still read
    // first.
    if (ready == 0 && Ended()) return false;
  }
  char buf[4096];
  const ssize_t got = read(master_, buf, sizeof buf);
  if (got <= 0) return false;
  screen_.append(buf, static_cast<std::size_t>(got));
  return true;
}

// The process id in the name gives each running test process a tmux server of its own, which the
// destructor can end without touching others.
Tmux::Tmux() : socket_("wb_test_" + std::to_string(getpid())) {}

Tmux::~Tmux() { Run({"kill-server"}); }

bool Tmux::Installed() { return access("/usr/bin/tmux", X_OK) == 0; }

// Returns what the command printed; its exit status is dropped, so a failure may look like empty
// output. The configuration from /dev/null keeps a user's own settings out.
std::string Tmux::Run(std::vector<std::string> args) {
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
  // Else the loop below would never see the end. Reading comes before waitpid because a full pipe
  // would block tmux and so the wait.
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

// Takes the history as well as the visible rows. Blank rows are dropped at the end only:
// "a\n\nb\n\n" gives "a", "" and "b".
std::vector<std::string> Tmux::Rows() {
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

bool HasRowStarting(const std::vector<std::string>& rows,
                    std::string_view start) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
    return row.rfind(start, 0) == 0;
  });
}

// A failed ASSERT leaves only this function, so a caller must check for failure before going on.
void ReachThePauseUnderWine(TerminalRun& run) {
  // Wine's console reads keys in raw mode, where Enter is a CR: type once
  // it has asked and switched the terminal over.
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania", 120s));
  bool raw = false;
  // Up to 6000 looks, 10 ms apart: about a minute.
  for (int i = 0; i < 6000 && !raw; ++i) {
    raw = (run.Mode().c_lflag & ICANON) == 0;
    if (!raw) usleep(10'000);
  }
  ASSERT_TRUE(raw) << "Wine never read from its console";
  // Sorted, 5 3 8 becomes 3 5 8, where the 8 typed last stands third: the position awaited below.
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

// Call only when WineNamed() holds: a string cannot be made from the null that getenv gives for an
// unset variable.
Launch UnderWine() {
  Launch launch;
  launch.command = {std::getenv("WB_WINE64"), std::getenv("WB_WINE_PROGRAM")};
  return launch;
}

}  // namespace wb::test
