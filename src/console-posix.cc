#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <iterator>

#include "console.h"

namespace wb {
namespace {

// What the signal handlers need to put the terminal back.
termios saved_mode;
termios key_mode;

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous_ending[std::size(kEndingSignals)];
struct sigaction previous_stop;
struct sigaction previous_continue;

void OnEndingSignal(int sig) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  // Die of the signal as if we had never caught it, so the parent sees it.
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStop(int) {
  const int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // delivered, and stops us, once this handler returns
  errno = saved_errno;
}

void InstallStopHandler();

void OnContinue(int) {
  const int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
  InstallStopHandler();
  errno = saved_errno;
}

void Install(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, previous);
}

void InstallStopHandler() { Install(SIGTSTP, OnStop, nullptr); }

// A descriptor left non-blocking by whoever opened it would make a read or
// write fail with EAGAIN while the other end is just slow: wait instead.
bool AwaitReady(int fd, short events) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace

void Pause() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
    return;
  }
  key_mode = saved_mode;
  key_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;

  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    Install(kEndingSignals[i], OnEndingSignal, &previous_ending[i]);
  }
  Install(SIGTSTP, OnStop, &previous_stop);
  Install(SIGCONT, OnContinue, &previous_continue);

  // Flushing drops keys pressed before the prompt: the pause waits for a
  // key pressed after it.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_mode);
  std::cout << kPausePrompt << std::flush;
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);

  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &previous_ending[i], nullptr);
  }
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  std::cout << '\n' << std::flush;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::size_t ReadStandardInput(char* data, std::size_t size) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
        AwaitReady(STDIN_FILENO, POLLIN)) {
      continue;
    }
    return 0;
  }
}

int WriteStandardOutput(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(STDOUT_FILENO, data, size);
    if (put >= 0) {
      data += put;
      size -= static_cast<std::size_t>(put);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!AwaitReady(STDOUT_FILENO, POLLOUT)) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace wb
