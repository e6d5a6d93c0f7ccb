#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include "test_process.h"

namespace wb::test {
namespace {

// A file that is gone when this is.
class TempFile {
 public:
  TempFile() {
    fd_ = mkstemp(path_);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
  }
  ~TempFile() {
    close(fd_);
    unlink(path_);
  }
  int fd() const { return fd_; }
  std::string Contents() const { return ReadFile(path_); }

 private:
  char path_[32] = "/tmp/wb_test_XXXXXX";
  int fd_;
};

std::vector<std::string> Command() {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("WB_TEST_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.push_back(WB_PROGRAM);
  return words;
}

// In the child: puts `fd` at `target`, or leaves `target` closed for -1.
void Place(int fd, int target) {
  if (fd < 0) {
    close(target);
  } else {
    dup2(fd, target);
  }
}

// What the child could not do before the program started: a step and its
// errno, sent to the parent through a pipe that exec closes.
enum Step : int { kOneCpu, kNoThreads, kExec };
struct Refusal {
  int step;
  int error;
};

[[noreturn]] void Refused(int report, Step step, int error) {
  const Refusal refusal{step, error};
  (void)!write(report, &refusal, sizeof refusal);
  _exit(127);
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put =
        write(fd, bytes.data() + written, bytes.size() - written);
    if (put <= 0) throw std::runtime_error("cannot write the input file");
    written += static_cast<std::size_t>(put);
  }
}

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

#if defined(__linux__)
// The fields of a /proc stat line after the name, which may hold blanks
// and parentheses of its own: the state first, then the parent.
std::vector<std::string> StatFields(const std::string& path) {
  const std::string stat = ReadFile(path.c_str());
  const std::size_t name_end = stat.rfind(')');
  std::vector<std::string> fields;
  if (name_end == std::string::npos) return fields;
  std::istringstream split(stat.substr(name_end + 1));
  for (std::string field; split >> field;) fields.push_back(field);
  return fields;
}

// The numbered entries of a /proc folder: its processes, or its threads.
std::vector<pid_t> Numbered(const std::string& folder) {
  std::vector<pid_t> ids;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return ids;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && id > 0) ids.push_back(static_cast<pid_t>(id));
  }
  closedir(dir);
  return ids;
}

// `root` and every process it started, and theirs: a wrapper's program too.
std::vector<pid_t> ProcessTree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;
  for (const pid_t pid : Numbered("/proc")) {
    const std::vector<std::string> fields =
        StatFields("/proc/" + std::to_string(pid) + "/stat");
    if (fields.size() > 1) {
      parents.emplace_back(pid, static_cast<pid_t>(std::stol(fields[1])));
    }
  }
  std::vector<pid_t> tree{root};
  for (std::size_t k = 0; k < tree.size(); ++k) {
    for (const auto& [pid, parent] : parents) {
      if (parent == tree[k]) tree.push_back(pid);
    }
  }
  return tree;
}

// The processor time each thread of the processes has taken, by thread.
std::map<pid_t, long long> ThreadTimes(const std::vector<pid_t>& tree) {
  std::map<pid_t, long long> times;
  for (const pid_t pid : tree) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    for (const pid_t tid : Numbered(tasks)) {
      const std::vector<std::string> fields =
          StatFields(tasks + std::to_string(tid) + "/stat");
      // utime and stime.
      if (fields.size() > 12) {
        times[tid] = std::stoll(fields[11]) + std::stoll(fields[12]);
      }
    }
  }
  return times;
}

// Whether, of the same threads now as at `before`, two or more, exactly
// one has taken processor time since.
bool OneThreadTurns(const std::map<pid_t, long long>& before,
                    const std::map<pid_t, long long>& now) {
  if (now.size() < 2 || now.size() != before.size()) return false;
  int turned = 0;
  for (const auto& [tid, ticks] : now) {
    const auto was = before.find(tid);
    if (was == before.end()) return false;
    if (ticks != was->second) ++turned;
  }
  return turned == 1;
}

// The processor time the processes have taken, in clock ticks: in user
// space, in the system, and their reaped children's. The whole only grows
// while any of them runs.
struct ProcessorTimes {
  long long user = 0;
  long long system = 0;
  long long reaped = 0;
  long long All() const { return user + system + reaped; }
};
ProcessorTimes ProcessorTimesOf(const std::vector<pid_t>& tree) {
  ProcessorTimes times;
  for (const pid_t pid : tree) {
    const std::vector<std::string> fields =
        StatFields("/proc/" + std::to_string(pid) + "/stat");
    // utime, stime, cutime and cstime.
    if (fields.size() > 14) {
      times.user += std::stoll(fields[11]);
      times.system += std::stoll(fields[12]);
      times.reaped += std::stoll(fields[13]) + std::stoll(fields[14]);
    }
  }
  return times;
}

// What the processes' threads were doing: "17 thread(s): 1 running, 16
// asleep in futex_wait_queue".
std::string ThreadsOf(const std::vector<pid_t>& tree) {
  std::map<std::string, int> counts;
  int threads = 0;
  for (const pid_t pid : tree) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    for (const pid_t tid : Numbered(tasks)) {
      const std::string task = tasks + std::to_string(tid);
      const std::vector<std::string> fields = StatFields(task + "/stat");
      if (fields.empty()) continue;
      const std::string& state = fields[0];
      std::string how;
      if (state == "R") {
        how = "running";
      } else if (state == "S" || state == "D") {
        how = "asleep";
        const std::string wchan = ReadFile((task + "/wchan").c_str());
        if (!wchan.empty() && wchan != "0") how.append(" in ").append(wchan);
      } else {
        how.append("in state ").append(state);
      }
      ++counts[how];
      ++threads;
    }
  }
  std::string text = std::to_string(threads) + " thread(s):";
  for (const auto& [how, count] : counts) {
    text += " " + std::to_string(count) + " " + how + ",";
  }
  text.pop_back();
  return text;
}

// Where the dialogue stood, by what the program had written of it.
std::string DialoguePart(const std::string& out) {
  const std::string listing = "Wprowadzone liczby\n";
  const std::string sorted = "Wprowadzone liczby po posortowaniu\n";
  const std::size_t listed = out.find(listing);
  if (listed == std::string::npos) return "before its first listing";
  if (out.find('\n', listed + listing.size()) == std::string::npos) {
    return "in its first listing";
  }
  const std::size_t resorted = out.find(sorted);
  if (resorted == std::string::npos) {
    return "in the sort: the first listing written, the sorted one not begun";
  }
  if (out.find('\n', resorted + sorted.size()) == std::string::npos) {
    return "in its sorted listing";
  }
  return "after its sorted listing";
}
#endif

// Whether every thread of the process sleeps, as /proc shows it: a program
// whose threads all sleep waits for something from outside, here for its
// input to come or its output to be taken. Where no /proc tells, as if
// they did.
bool AllAsleep(pid_t pid) {
#if defined(__linux__)
  const std::string task = "/proc/" + std::to_string(pid) + "/task/";
  const std::vector<pid_t> threads = Numbered(task);
  return !threads.empty() &&
         std::all_of(threads.begin(), threads.end(), [&](pid_t thread) {
           const std::vector<std::string> fields =
               StatFields(task + std::to_string(thread) + "/stat");
           return !fields.empty() && fields[0] == "S";
         });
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

// For pipes the program finds empty and full: the input goes in only while
// the program waits with nothing of it left, no more at once than the pipe
// holds (so a piece may end inside a number), and the output is taken only
// while the program waits, so that it has found its pipe full, or had
// nothing more to write. Each step waits on the program's state, not on
// time. Returns standard output, once the program has closed it.
std::string FeedWhileItWaits(pid_t pid, const std::vector<Piece>& input,
                             int in_end, int out_end) {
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
  const int held = fcntl(in_end, F_GETPIPE_SZ);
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
    if (Pending(out_end) > 0) {
      take();
    } else if (in_end < 0 || Pending(in_end) > 0) {
      poll(&output, 1, 1);  // still waking to what came, or to its end
    } else if (piece == pieces.size()) {
      close(in_end);
      in_end = -1;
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
  if (in_end >= 0) close(in_end);
  close(out_end);
  // A signal of a write that failed is discarded, not left pending.
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
    int sig = 0;
    sigwait(&pipe_signal, &sig);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return out;
}

}  // namespace

#if defined(__linux__)
// Ends the program when it has taken no processor time for a minute: a
// thread of the sort that sleeps on a wake-up that never comes (the sort's
// threads sleep, not spin, on a hand-over that is late) would otherwise
// hold the test until ctest's limit, with nothing said. A live run, however
// loaded the machine, takes some processor time every minute. Nor, in the
// program's own threads, does one of them turn alone for a minute while
// the others sleep, nor do they spend a minute mostly in the system: a
// sweep that asks for its next values again and again and never gets them
// spins, and wakes the sweep behind it each time for nothing, with the
// rest of the team asleep behind them, while a live sort's time is nearly
// all its own (over 90% of it, here). Threads that start or end mean a
// live run. Says where the dialogue stood and what the threads were doing.
Watchdog::Watchdog(pid_t pid, std::string name,
                   std::function<std::string()> written, bool own_threads)
    : pid_(pid),
      name_(std::move(name)),
      written_(std::move(written)),
      own_threads_(own_threads),
      thread_([this] { Watch(); }) {}

Watchdog::~Watchdog() { End(); }

std::string Watchdog::End() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_one();
  if (thread_.joinable()) thread_.join();
  return verdict_;
}

void Watchdog::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<pid_t> first = ProcessTree(pid_);
  // A minute of samples, for the share of the system in it.
  struct Sample {
    std::chrono::steady_clock::time_point at;
    ProcessorTimes times;
  };
  std::deque<Sample> minute{{start, ProcessorTimesOf(first)}};
  long long seen = minute.back().times.All();
  auto since = start;
  std::map<pid_t, long long> alone = ThreadTimes(first);
  auto alone_since = start;
  while (!changed_.wait_for(lock, std::chrono::seconds(1),
                            [this] { return ended_; })) {
    const auto at = std::chrono::steady_clock::now();
    const std::vector<pid_t> tree = ProcessTree(pid_);
    const ProcessorTimes times = ProcessorTimesOf(tree);
    std::string what;
    if (times.All() != seen) {
      seen = times.All();
      since = at;
    } else if (at - since >= kQuiet) {
      what = " took no processor time for " + std::to_string(kQuiet.count()) +
             " s";
    }
    if (own_threads_ && what.empty()) {
      const std::map<pid_t, long long> threads = ThreadTimes(tree);
      if (!OneThreadTurns(alone, threads)) {
        alone = threads;
        alone_since = at;
      } else if (at - alone_since >= kQuiet) {
        what = ": one of its " + std::to_string(threads.size()) +
               " threads took all its processor time for " +
               std::to_string(kQuiet.count()) + " s, the others asleep";
      }
    }
    if (own_threads_ && what.empty()) {
      minute.push_back({at, times});
      while (minute.size() > 2 && at - minute[1].at >= kQuiet) {
        minute.pop_front();
      }
      const long long user = minute.back().times.user - minute[0].times.user;
      const long long system =
          minute.back().times.system - minute[0].times.system;
      // A second of processor time at least, so that a few system calls
      // of a program that waits are no sign.
      if (at - minute[0].at >= kQuiet && system > user &&
          user + system >= sysconf(_SC_CLK_TCK)) {
        what =
            " spent more of its processor time in the system than in its "
            "own code for " +
            std::to_string(kQuiet.count()) + " s (" + std::to_string(system) +
            " ticks to " + std::to_string(user) +
            "): its threads wake one another for nothing";
      }
    }
    if (!what.empty()) {
      verdict_ = name_ + what +
                 (written_ ? ", " + DialoguePart(written_()) : std::string()) +
                 "; " + ThreadsOf(tree) + "; ended by the test";
      for (const pid_t pid : tree) kill(pid, SIGKILL);
      return;
    }
  }
}

void EndProcessTree(pid_t root) {
  for (const pid_t pid : ProcessTree(root)) kill(pid, SIGKILL);
}
#endif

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

Run RunProgram(const std::vector<Piece>& input, Plumbing plumbing) {
  TempFile in, out, err;
  for (const Piece& piece : input) {
    // Repeated up to about 1 MB at a time.
    const std::size_t batch = std::max<std::size_t>(
        1, std::min(piece.times, (1u << 20) / (piece.text.size() + 1)));
    std::string block;
    for (std::size_t i = 0; i < batch; ++i) block += piece.text;
    std::size_t left = piece.times;
    for (; left >= batch; left -= batch) WriteAll(in.fd(), block);
    for (; left > 0; --left) WriteAll(in.fd(), piece.text);
  }
  lseek(in.fd(), 0, SEEK_SET);

  int in_fd = in.fd();
  if (!plumbing.in_path.empty()) {
    in_fd = open(plumbing.in_path.c_str(), O_RDONLY);
    if (in_fd < 0) {
      throw std::runtime_error("cannot open " + plumbing.in_path + ": " +
                               std::strerror(errno));
    }
  }
  if (plumbing.in == Plumbing::In::kNull) in_fd = open("/dev/null", O_RDONLY);
  if (plumbing.in == Plumbing::In::kClosed) in_fd = -1;
  if (plumbing.in == Plumbing::In::kDirectory) {
    in_fd = open("/", O_RDONLY | O_DIRECTORY);
  }
  int out_fd = out.fd();
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (plumbing.nonblocking_pipes) {
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
      throw std::runtime_error("pipe failed");
    }
    // The program's ends only: the test's own may wait.
    for (const int fd : {in_pipe[0], out_pipe[1]}) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    in_fd = in_pipe[0];
    out_fd = out_pipe[1];
  }
  int pipe_ends[2] = {-1, -1};
  switch (plumbing.out) {
    case Plumbing::Out::kFile:
      break;
    case Plumbing::Out::kFull:
      out_fd = open("/dev/full", O_WRONLY);
      break;
    case Plumbing::Out::kClosed:
      out_fd = -1;
      break;
    case Plumbing::Out::kBrokenPipe:
      if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
      close(pipe_ends[0]);
      out_fd = pipe_ends[1];
      break;
  }

  std::vector<std::string> command = Command();
  command.insert(command.end(), plumbing.args.begin(), plumbing.args.end());
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    close(report[0]);
    Place(in_fd, STDIN_FILENO);
    Place(out_fd, STDOUT_FILENO);
    Place(err.fd(), STDERR_FILENO);
    // The test's ends: with the write end open here, the input would never
    // end.
    for (const int fd : {in_pipe[1], out_pipe[0]}) {
      if (fd >= 0) close(fd);
    }
    // An ignored signal stays ignored across exec, as with `trap '' PIPE`.
    if (plumbing.out == Plumbing::Out::kBrokenPipe) signal(SIGPIPE, SIG_IGN);
    if (plumbing.out_limit > 0) {
      // Past the limit a write fails with EFBIG instead of a signal.
      signal(SIGXFSZ, SIG_IGN);
      const auto limit = static_cast<rlim_t>(plumbing.out_limit);
      const rlimit size{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
    }
    if (plumbing.one_cpu) {
      if (const int error = KeepToOneCpu(); error != 0) {
        Refused(report[1], kOneCpu, error);
      }
    }
    if (plumbing.no_threads) {
      if (const int error = ForbidThreads(); error != 0) {
        Refused(report[1], kNoThreads, error);
      }
    }
    execvp(argv[0], argv.data());
    Refused(report[1], kExec, errno);
  }
  close(report[1]);
  if (in_fd != in.fd() && in_fd >= 0) close(in_fd);
  if (out_fd != out.fd() && out_fd >= 0) close(out_fd);
  Refusal refusal{};
  ssize_t got;
  while ((got = read(report[0], &refusal, sizeof refusal)) < 0 &&
         errno == EINTR) {
  }
  close(report[0]);
#if defined(__linux__)
  Watchdog watchdog(
      pid, argv[0],
      plumbing.nonblocking_pipes ? std::function<std::string()>()
                                 : [&out] { return out.Contents(); },
      std::getenv("WB_TEST_WRAPPER") == nullptr);
#endif

  Run run;
  if (plumbing.nonblocking_pipes) {
    run.out = FeedWhileItWaits(pid, input, in_pipe[1], out_pipe[0]);
  }

  int status = 0;
  rusage usage{};
#if defined(__linux__)
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  const std::string verdict = watchdog.End();
#endif
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
#if defined(__linux__)
  if (!verdict.empty()) throw std::runtime_error("RunProgram: " + verdict);
#endif
  if (got == static_cast<ssize_t>(sizeof refusal)) {
    static const char* const kHow[] = {" on one CPU", " without threads", ""};
    throw std::runtime_error(std::string("cannot start ") + argv[0] +
                             kHow[refusal.step] + ": " +
                             std::strerror(refusal.error));
  }
  if (in_fd == in.fd()) run.in_read = lseek(in.fd(), 0, SEEK_CUR);
  if (!plumbing.nonblocking_pipes) run.out = out.Contents();
  run.err = err.Contents();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

}  // namespace wb::test
