#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/proc.h"
#include "testing/process.h"
#include "testing/temp_file.h"
#include "testing/watchdog.h"

namespace wb::test {
namespace {

void WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put =
        write(fd, bytes.data() + written, bytes.size() - written);
    if (put <= 0) throw std::runtime_error("cannot write the input");
    written += static_cast<std::size_t>(put);
  }
}

// The input: the pieces in a file, each repeated up to about 1 MB at a
// time, read from its start.
void MakeInput(const std::vector<Piece>& input, const TempFile& file) {
  for (const Piece& piece : input) {
    const std::size_t batch = std::max<std::size_t>(
        1, std::min(piece.times, (1u << 20) / (piece.text.size() + 1)));
    std::string block;
    for (std::size_t i = 0; i < batch; ++i) block += piece.text;
    std::size_t left = piece.times;
    for (; left >= batch; left -= batch) WriteAll(file.fd(), block);
    for (; left > 0; --left) WriteAll(file.fd(), piece.text);
  }
  lseek(file.fd(), 0, SEEK_SET);
}

// Whether every thread of the process sleeps, as /proc shows it: a program
// whose threads all sleep waits for something from outside, here for its
// input to come or its output to be taken. Where no /proc tells, as if
// they did.
bool AllAsleep(pid_t pid) {
#if defined(__linux__)
  const std::vector<pid_t> threads = ThreadsOf(pid);
  return !threads.empty() &&
         std::all_of(threads.begin(), threads.end(),
                     [&](pid_t thread) { return StateOf(pid, thread) == 'S'; });
#else
  (void)pid;
  return true;
#endif
}

// The bytes in a pipe, asked at either of its ends.
std::size_t Pending(int fd) {
  int bytes = 0;
  return ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0
             ? static_cast<std::size_t>(bytes)
             : 0;
}

// Feeds the program through pipes it finds empty and full: the input goes
// in only while the program waits with nothing of it left, no more at once
// than the pipe holds (so a piece may end inside a number), and the output
// is taken only while the program waits, so that it has found its pipe
// full, or had nothing more to write. Each step waits on the program's
// state, not on time. Returns standard output, once the program has closed
// it.
std::string FeedWhileItWaits(pid_t pid, const std::vector<Piece>& input,
                             Streams& streams) {
  // A program that has gone makes the write fail, not end the test.
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  std::vector<std::string> pieces;
  for (const Piece& piece : input) {
    std::string& text = pieces.emplace_back();
    for (std::size_t i = 0; i < piece.times; ++i) text += piece.text;
  }
  const int out_end = streams.OutPipe();
  const int held = fcntl(streams.InPipe(), F_GETPIPE_SZ);
  const std::size_t room = held > 0 ? static_cast<std::size_t>(held) : 4096;
  std::size_t piece = 0;
  std::size_t fed = 0;  // of that piece
  std::string out;
  char buf[16 * 1024];
  const auto take = [&] {
    const ssize_t part = read(out_end, buf, sizeof buf);
    if (part > 0) out.append(buf, static_cast<std::size_t>(part));
    return part > 0;
  };
  for (;;) {
    pollfd output{out_end, POLLIN, 0};
    if (!AllAsleep(pid)) {
      // A millisecond between looks; or the program has closed its output,
      // and what is left of it is taken.
      if (poll(&output, 1, 1) > 0 && (output.revents & POLLHUP) != 0) {
        while (take()) {
        }
        break;
      }
      continue;
    }
    const int in_end = streams.InPipe();
    if (Pending(out_end) > 0) {
      take();
    } else if (in_end < 0 || Pending(in_end) > 0) {
      poll(&output, 1, 1);  // still waking to what came, or to its end
    } else if (piece == pieces.size()) {
      streams.CloseInPipe();
    } else {
      const std::string& text = pieces[piece];
      const std::size_t part = std::min(room, text.size() - fed);
      try {
        WriteAll(in_end, text.substr(fed, part));
      } catch (const std::runtime_error&) {
        piece = pieces.size();
        continue;
      }
      fed += part;
      if (fed == text.size()) {
        ++piece;
        fed = 0;
      }
    }
  }
  streams.CloseInPipe();
  streams.CloseOutPipe();
  // A signal of a write that failed is discarded, not left pending.
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
    int sig = 0;
    sigwait(&pipe_signal, &sig);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return out;
}

// Once the program has ended: the watchdog's verdict, thrown, or the run.
// `out`: standard output as it was fed, for a fed run; `input`: the file of
// the pieces, when standard input was that file.
Run Collect(pid_t pid, Watchdog* watchdog, const Streams& streams,
            const TempFile* input, const std::string* out) {
  // Ended but not yet reaped, so that its pid names no other process while
  // the watchdog may still look.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  const std::string verdict = watchdog != nullptr ? watchdog->End() : "";
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!verdict.empty()) throw std::runtime_error("RunProgram: " + verdict);
  Run run;
  if (input != nullptr) run.in_read = lseek(input->fd(), 0, SEEK_CUR);
  run.out = out != nullptr ? *out : streams.Output();
  run.err = streams.Errors();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

}  // namespace

Run RunProgram(const std::vector<Piece>& input, const Launch& launch) {
  using In = Launch::In;
  using Out = Launch::Out;
  if (launch.in == In::kTerminal || launch.out == Out::kTerminal ||
      launch.err != Out::kFile || launch.job_control) {
    throw std::runtime_error(
        "RunProgram has no terminal, and standard error goes to a file");
  }
  const bool fed = launch.in == In::kPipe;
  if (fed != (launch.out == Out::kPipe)) {
    throw std::runtime_error(
        "RunProgram feeds a pipe only while it reads the other");
  }
  const TempFile in;
  MakeInput(input, in);
  Streams streams(launch, in.fd());
  const Started started = StartProgram(launch, streams);
  const std::unique_ptr<Watchdog> watchdog = WatchProgram(
      started.child, launch.command.front(),
      fed ? std::function<std::string()>()
          : [&streams] { return streams.Output(); },
      !launch.Wrapped());
  if (fed) {
    const std::string out = FeedWhileItWaits(started.child, input, streams);
    return Collect(started.child, watchdog.get(), streams, nullptr, &out);
  }
  const bool from_pieces = launch.in == In::kFile && launch.in_path.empty();
  return Collect(started.child, watchdog.get(), streams,
                 from_pieces ? &in : nullptr, nullptr);
}

}  // namespace wb::test
