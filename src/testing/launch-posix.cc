#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__linux__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include "testing/launch.h"

namespace wb::test {
namespace {

#if defined(__linux__)
// The filter checks the system calls' architecture; on each of these,
// clone takes its flags first.
#if defined(__x86_64__) && !defined(__ILP32__)
#define WB_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__i386__)
#define WB_AUDIT_ARCH AUDIT_ARCH_I386
#elif defined(__aarch64__) && !defined(__ILP32__)
#define WB_AUDIT_ARCH AUDIT_ARCH_AARCH64
#elif defined(__riscv) && __riscv_xlen == 64
#define WB_AUDIT_ARCH AUDIT_ARCH_RISCV64
#endif
#endif

// Opens `path` closed on exec, or throws.
int Open(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error(std::string("cannot open ") + path + ": " +
                             std::strerror(errno));
  }
  return fd;
}

// Another descriptor of the same open file, closed on exec, or throws.
int Dup(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) throw std::runtime_error("cannot duplicate a descriptor");
  return copy;
}

void Pipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

void Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// What the child says before the program starts, through a pipe that exec
// closes: a step it could not take and its errno, or the program's process
// id for a job.
enum Step : int { kOutLimit, kOneCpu, kNoThreads, kExec, kJob };
struct Message {
  int step;
  int value;
};

[[noreturn]] void Refused(int report, Step step, int error) {
  const Message refusal{step, error};
  (void)!write(report, &refusal, sizeof refusal);
  _exit(127);
}

// In the child: `fd` as the standard stream `target`, or `target` closed
// for -1.
void Place(int fd, int target) {
  if (fd == Streams::kOnTerminal) return;
  if (fd < 0) {
    close(target);
  } else {
    dup2(fd, target);
  }
}

// In the terminal's session leader, about to start the program: starts it
// instead as a shell starts a job, in a process group of its own in the
// foreground, which makes a stop real (the stop of a session leader's own
// group, which has no parent in the session, would be discarded). Tells
// the test the program's process id through `report`, then waits and ends
// as the program does. Returns in the program's process.
void RunAsAJob(int report) {
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    // Into the foreground: allowed from the background with SIGTTOU held.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetpgrp(STDIN_FILENO, getpid());
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  setpgid(program, program);
  const Message job{kJob, static_cast<int>(program)};
  if (write(report, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) {
    _exit(125);
  }
  close(report);
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// In the child, after the fork: the program's streams, signals and limits
// as the launch says, then the program.
[[noreturn]] void BecomeTheProgram(const Launch& launch, const Streams& streams,
                                   TerminalEnds terminal, char* const* argv,
                                   int report) {
  // The test's ends: with a pipe's write end open here, the program's input
  // would never end.
  for (const int fd : {streams.InPipe(), streams.OutPipe(), terminal.test}) {
    if (fd >= 0) close(fd);
  }
  if (terminal.program >= 0) {
    // On the terminal's one open file, which all its descriptors share.
    if (launch.nonblocking) {
      fcntl(terminal.program, F_SETFL,
            fcntl(terminal.program, F_GETFL) | O_NONBLOCK);
    }
    // A session of its own, with the terminal as its controlling one and
    // as its three streams, as login_tty makes it.
    setsid();
    ioctl(terminal.program, TIOCSCTTY, 0);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      dup2(terminal.program, stream);
    }
  }
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    Place(streams.ProgramEnd(stream), stream);
  }
  // Ignored signals stay ignored across exec, as with a shell's `trap ''`;
  // and only those: the test itself may have been started with some
  // ignored, as a shell's background job is.
  for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE}) {
    signal(sig, SIG_DFL);
  }
  for (const int sig : launch.ignored) signal(sig, SIG_IGN);
  if (launch.out == Launch::Out::kBrokenPipe) signal(SIGPIPE, SIG_IGN);
  if (launch.out_limit > 0) {
    // Past the limit a write fails with EFBIG instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    const auto limit = static_cast<rlim_t>(launch.out_limit);
    const rlimit size{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) Refused(report, kOutLimit, errno);
  }
  if (launch.one_cpu) {
    if (const int error = KeepToOneCpu(); error != 0) {
      Refused(report, kOneCpu, error);
    }
  }
  if (launch.no_threads) {
    if (const int error = ForbidThreads(); error != 0) {
      Refused(report, kNoThreads, error);
    }
  }
  if (launch.job_control) RunAsAJob(report);
  execvp(argv[0], argv);
  Refused(report, kExec, errno);
}

}  // namespace

int KeepToOneCpu() {
#if defined(__linux__)
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return errno;
  int cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &cpus)) {
    cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &cpus)) ++cpu;
    if (cpu == CPU_SETSIZE) return EINVAL;
  }
  CPU_ZERO(&cpus);
  CPU_SET(cpu, &cpus);
  return sched_setaffinity(0, sizeof cpus, &cpus) == 0 ? 0 : errno;
#else
  return ENOSYS;
#endif
}

int ForbidThreads() {
#if defined(WB_AUDIT_ARCH) && defined(SYS_clone) && defined(SYS_clone3)
  // A process limit (RLIMIT_NPROC) would do, but root is exempt from it
  // whatever its capabilities, and becoming another user leaves the program
  // out of reach in a folder only root may enter. So a filter on the system
  // calls: clone with CLONE_THREAD fails as the limit would; clone3, whose
  // flags a filter cannot see, is "not implemented", so that the C library
  // falls back to clone.
  constexpr std::uint32_t kFlagsLow =
      offsetof(seccomp_data, args[0]) +
      (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, WB_AUDIT_ARCH, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsLow),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 2, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(rules)),
                           rules};
  // Without privileges a filter needs no_new_privs; it changes nothing else
  // for a program that gains none.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return errno;
  return 0;
#else
  return ENOSYS;
#endif
}

Streams::Streams(const Launch& launch, int input) {
  using In = Launch::In;
  using Out = Launch::Out;
  // Each end is kept here as soon as it is opened, so that a throw closes
  // it.
  switch (launch.in) {
    case In::kFile:
      if (!launch.in_path.empty()) {
        program_[0] = Open(launch.in_path.c_str(), O_RDONLY);
      } else if (input >= 0) {
        // The same open file: the test sees how far the program read.
        program_[0] = Dup(input);
      } else {
        throw std::runtime_error("no input file to start the program with");
      }
      break;
    case In::kTerminal:
      program_[0] = kOnTerminal;
      break;
    case In::kNull:
      program_[0] = Open("/dev/null", O_RDONLY);
      break;
    case In::kClosed:
      break;
    case In::kDirectory:
      program_[0] = Open("/", O_RDONLY | O_DIRECTORY);
      break;
    case In::kPipe: {
      int ends[2];
      Pipe(ends);
      program_[0] = ends[0];
      in_pipe_ = ends[1];
      break;
    }
  }
  for (const int stream : {1, 2}) {
    const Out out = stream == 1 ? launch.out : launch.err;
    int& end = program_[stream];
    switch (out) {
      case Out::kFile: {
        std::optional<TempFile>& file = stream == 1 ? out_file_ : err_file_;
        file.emplace();
        end = Dup(file->fd());
        break;
      }
      case Out::kTerminal:
        end = kOnTerminal;
        break;
      case Out::kNull:
        end = Open("/dev/null", O_WRONLY);
        break;
      case Out::kFull:
        end = Open("/dev/full", O_WRONLY);
        break;
      case Out::kClosed:
        break;
      case Out::kPipe:
      case Out::kBrokenPipe: {
        if (stream != 1) {
          throw std::runtime_error("a pipe is for standard output only");
        }
        int ends[2];
        Pipe(ends);
        end = ends[1];
        out_pipe_ = ends[0];
        if (out == Out::kBrokenPipe) CloseOutPipe();
        break;
      }
    }
  }
  if (launch.nonblocking) {
    // The program's ends only: the test's own may wait.
    for (const int fd : {in_pipe_ >= 0 ? program_[0] : -1,
                         launch.out == Out::kPipe ? program_[1] : -1}) {
      if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
}

Streams::~Streams() {
  Handed();
  CloseInPipe();
  CloseOutPipe();
}

void Streams::Handed() {
  for (int& end : program_) {
    if (end >= 0) Close(end);
  }
}

void Streams::CloseInPipe() { Close(in_pipe_); }

void Streams::CloseOutPipe() { Close(out_pipe_); }

std::string Streams::Output() const {
  return out_file_ ? out_file_->Contents() : "";
}

std::string Streams::Errors() const {
  return err_file_ ? err_file_->Contents() : "";
}

Started StartProgram(const Launch& launch, Streams& streams,
                     TerminalEnds terminal) {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (streams.ProgramEnd(stream) == Streams::kOnTerminal &&
        terminal.program < 0) {
      throw std::runtime_error("a stream on the terminal, and no terminal");
    }
  }
  if (launch.job_control && terminal.program < 0) {
    throw std::runtime_error("a job needs a terminal");
  }
  std::vector<std::string> command = launch.command;
  command.insert(command.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  int report[2];
  Pipe(report);
  Started started;
  started.child = fork();
  if (started.child < 0) {
    close(report[0]);
    close(report[1]);
    throw std::runtime_error("fork failed");
  }
  if (started.child == 0) {
    close(report[0]);
    BecomeTheProgram(launch, streams, terminal, argv.data(), report[1]);
  }
  close(report[1]);
  streams.Handed();
  started.program = started.child;
  // Until exec has closed every copy of the pipe: for a job, the leader's
  // word first, then the program's exec.
  Message refusal{-1, 0};
  for (;;) {
    Message message{};
    const ssize_t got = read(report[0], &message, sizeof message);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof message)) break;
    if (message.step == kJob) {
      started.program = static_cast<pid_t>(message.value);
    } else {
      refusal = message;
    }
  }
  close(report[0]);
  if (refusal.step >= 0) {
    int status = 0;
    while (waitpid(started.child, &status, 0) < 0 && errno == EINTR) {
    }
    static const char* const kHow[] = {" with its output limited",
                                       " on one CPU", " without threads", ""};
    throw std::runtime_error("cannot start " + command.front() +
                             kHow[refusal.step] + ": " +
                             std::strerror(refusal.value));
  }
  return started;
}

}  // namespace wb::test
