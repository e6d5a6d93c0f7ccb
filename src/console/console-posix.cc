#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/platform.h"
#include "console/shared.h"

namespace wb {
namespace {

// What the signal handlers need: the terminal's modes while the pause
// waits, and whether a progress line stands on standard error.
termios saved_mode;
termios key_mode;
volatile sig_atomic_t pausing = 0;
volatile sig_atomic_t progress_line = 0;
// Set by a stop at the pause; then a continue shows the prompt again, on
// the terminal the shell has written over meanwhile.
volatile sig_atomic_t stopped = 0;
bool prompt_on_terminal = false;

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous_ending[std::size(kEndingSignals)];
bool ending_installed = false;
struct sigaction previous_stop;
struct sigaction previous_continue;

// For the signal handlers: write() alone, and no waiting on a terminal that
// would block, since the handler ends or stops the program.
void WriteInHandler(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void OnEndingSignal(int sig) {
  if (progress_line) WriteInHandler(STDERR_FILENO, platform::kEraseLine);
  if (pausing) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  // Die of the signal as if we had never caught it, so the parent sees it.
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStop(int) {
  const int saved_errno = errno;
  stopped = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // delivered, and stops us, once this handler returns
  errno = saved_errno;
}

// Catches `sig` with `handler`, keeping what it had in `previous`, unless
// the program was started with it ignored: a shell ignores SIGINT for a
// background job and nohup ignores SIGHUP, and that must hold.
void Install(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction old = {};
  sigaction(sig, nullptr, &old);
  if (previous != nullptr) *previous = old;
  if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void OnContinue(int) {
  const int saved_errno = errno;
  // Ready for the next Ctrl-Z before key mode shows that the pause waits
  // again.
  Install(SIGTSTP, OnStop, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
  if (stopped && prompt_on_terminal) {
    WriteInHandler(STDOUT_FILENO, kPausePrompt);
  }
  stopped = 0;
  errno = saved_errno;
}

void InstallEnding() {
  if (ending_installed) return;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    Install(kEndingSignals[i], OnEndingSignal, &previous_ending[i]);
  }
  ending_installed = true;
}

void RestoreEnding() {
  if (!ending_installed) return;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &previous_ending[i], nullptr);
  }
  ending_installed = false;
}

// A descriptor left non-blocking by whoever opened it would make a read or
// write fail with EAGAIN while the other end is just slow: wait instead.
bool AwaitReady(int fd, short events, int timeout_ms = -1) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeout_ms);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
  }
}

// Whether `key` holds all the bytes of one key press: a function key sends
// an escape sequence and a letter beyond ASCII several UTF-8 bytes.
bool WholeKey(const unsigned char* key, std::size_t size) {
  const unsigned char first = key[0];
  if (first == 0x1b) {
    if (size == 1) return false;  // Escape alone, or a sequence's start
    if (key[1] == '[') {          // CSI: parameters, then a final byte
      return size > 2 && key[size - 1] >= 0x40 && key[size - 1] <= 0x7e;
    }
    if (key[1] == 'O') return size >= 3;  // SS3, as F1 to F4 send
    return true;                          // Alt and a key
  }
  std::size_t length = 1;
  if ((first & 0xe0) == 0xc0) length = 2;
  if ((first & 0xf0) == 0xe0) length = 3;
  if ((first & 0xf8) == 0xf0) length = 4;
  return size >= length;
}

// Reads one key press. Its bytes come together, so a short wait for each
// further byte suffices; a lone Escape is complete when nothing follows.
void ReadKey() {
  unsigned char key[32];
  std::size_t size = 0;
  while (size < sizeof key) {
    if (size > 0 &&
        (WholeKey(key, size) || !AwaitReady(STDIN_FILENO, POLLIN, 100))) {
      return;
    }
    const ssize_t got = read(STDIN_FILENO, key + size, 1);
    if (got == 1) {
      ++size;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal left non-blocking: the key is waited for all the same.
      if (!AwaitReady(STDIN_FILENO, POLLIN, size == 0 ? -1 : 100)) return;
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace

bool platform::StartKeyWait() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
    return false;
  }
  key_mode = saved_mode;
  key_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;

  pausing = 1;
  stopped = 0;
  // Into a file the prompt goes once: it is redrawn only where it shows.
  prompt_on_terminal = isatty(STDOUT_FILENO) == 1;
  InstallEnding();
  Install(SIGTSTP, OnStop, &previous_stop);
  Install(SIGCONT, OnContinue, &previous_continue);

  // Flushing drops keys pressed before the prompt: the pause waits for a
  // key pressed after it.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_mode);
  return true;
}

void platform::WaitForKey() { ReadKey(); }

void platform::EndKeyWait() {
  // With the signals held back, a Ctrl-Z cannot fall between putting the
  // terminal back and putting the handlers back, where its continue would
  // restore key mode for good.
  sigset_t held, before;
  sigemptyset(&held);
  for (int sig : kEndingSignals) sigaddset(&held, sig);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  pausing = 0;
  RestoreEnding();
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::size_t StderrColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void DrawProgressLine(std::string_view text) {
  // Erasable before it shows: a signal may come as soon as it does.
  if (!text.empty()) {
    progress_line = 1;
    InstallEnding();
  }
  const std::string line = platform::ProgressLineBytes(text);
  WriteStandardError(line.data(), line.size());
  if (text.empty()) {
    progress_line = 0;
    if (!pausing) RestoreEnding();
  }
}

std::size_t platform::ReadSome(char* data, std::size_t size) {
  // Whether the user's last line on the terminal has no line end yet.
  static bool line_open = false;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, data, size);
    if (got > 0) {
      line_open = data[got - 1] != '\n';
      return static_cast<std::size_t>(got);
    }
    if (got == 0) {
      // Ctrl-D in the middle of a line leaves the cursor after the typed
      // text: what comes next starts on a line of its own.
      if (line_open && isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
        WriteStandardError("\n", 1);
      }
      line_open = false;
      return 0;
    }
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
        AwaitReady(STDIN_FILENO, POLLIN)) {
      continue;
    }
    return 0;
  }
}

std::size_t platform::WriteSome(Stream stream, const char* data,
                                std::size_t size, int& error) {
  const int fd = static_cast<int>(stream);
  const ssize_t put = write(fd, data, size);
  if (put >= 0) return static_cast<std::size_t>(put);
  // A descriptor left non-blocking: wait for room rather than fail.
  if ((errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(fd, POLLOUT)) {
    return 0;
  }
  if (errno != EINTR) error = errno;
  return 0;
}

void SendStepRecords(std::string_view) {}

}  // namespace wb
