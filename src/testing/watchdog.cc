#include "testing/watchdog.h"

#if !defined(_WIN32)
#include <signal.h>
#include <unistd.h>
#endif

#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "testing/proc.h"

namespace wb::test {

Watchdog::Watchdog(std::chrono::milliseconds every,
                   std::function<std::string()> look)
    : every_(every), look_(std::move(look)), thread_([this] { Watch(); }) {}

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
  while (!changed_.wait_for(lock, every_, [this] { return ended_; })) {
    lock.unlock();
    std::string verdict = look_();
    lock.lock();
    if (!verdict.empty()) {
      verdict_ = std::move(verdict);
      return;
    }
  }
}

#if defined(__linux__)
namespace {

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

// What the processes' threads were doing: "17 thread(s): 1 running, 16
// asleep in futex_wait_queue".
std::string ThreadStates(const std::vector<pid_t>& tree) {
  std::map<std::string, int> counts;
  int threads = 0;
  for (const pid_t pid : tree) {
    for (const pid_t tid : ThreadsOf(pid)) {
      const char state = StateOf(pid, tid);
      if (state == '\0') continue;
      std::string how;
      if (state == 'R') {
        how = "running";
      } else if (state == 'S' || state == 'D') {
        how = "asleep";
        const std::string wchan = WaitChannelOf(pid, tid);
        if (!wchan.empty()) how.append(" in ").append(wchan);
      } else {
        how.append("in state ").append(1, state);
      }
      ++counts[how];
      ++threads;
    }
  }
  std::string text = std::to_string(threads) + " thread(s):";
  for (const auto& [how, count] : counts) {
    text.append(" ").append(std::to_string(count)).append(" ").append(how);
    text.append(",");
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

// A program that takes no processor time for a minute hangs: a thread of
// the sort that sleeps on a wake-up that never comes (the sort's threads
// sleep, not spin, on a hand-over that is late) would otherwise hold the
// test until ctest's limit, with nothing said. A live run, however loaded
// the machine, takes some processor time every minute. Nor, in the
// program's own threads, does one of them turn alone for a minute while the
// others sleep, nor do they spend a minute mostly in the system: a sweep
// that asks for its next values again and again and never gets them spins,
// and wakes the sweep behind it each time for nothing, with the rest of the
// team asleep behind them, while a live sort's time is nearly all its own
// (over 90% of it, here). Threads that start or end mean a live run.
class ProgramWatch {
 public:
  ProgramWatch(pid_t pid, std::string name,
               std::function<std::string()> written, bool own_threads)
      : pid_(pid),
        name_(std::move(name)),
        written_(std::move(written)),
        own_threads_(own_threads) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<pid_t> first = ProcessTree(pid_);
    minute_.push_back({start, ProcessorTimesOf(first)});
    seen_ = minute_.back().times.All();
    since_ = start;
    alone_ = ThreadTimesOf(first);
    alone_since_ = start;
  }

  // One look, each second: "" while the program lives; else the program
  // is killed, with all it started, and the verdict says why.
  std::string Look() {
    const auto at = std::chrono::steady_clock::now();
    const std::vector<pid_t> tree = ProcessTree(pid_);
    const ProcessorTimes times = ProcessorTimesOf(tree);
    std::string what;
    if (times.All() != seen_) {
      seen_ = times.All();
      since_ = at;
    } else if (at - since_ >= kQuiet) {
      what = " took no processor time for " + std::to_string(kQuiet.count()) +
             " s";
    }
    if (own_threads_ && what.empty()) {
      const std::map<pid_t, long long> threads = ThreadTimesOf(tree);
      if (!OneThreadTurns(alone_, threads)) {
        alone_ = threads;
        alone_since_ = at;
      } else if (at - alone_since_ >= kQuiet) {
        what = ": one of its " + std::to_string(threads.size()) +
               " threads took all its processor time for " +
               std::to_string(kQuiet.count()) + " s, the others asleep";
      }
    }
    if (own_threads_ && what.empty()) {
      minute_.push_back({at, times});
      while (minute_.size() > 2 && at - minute_[1].at >= kQuiet) {
        minute_.pop_front();
      }
      const long long user = minute_.back().times.user - minute_[0].times.user;
      const long long system =
          minute_.back().times.system - minute_[0].times.system;
      // A second of processor time at least, so that a few system calls
      // of a program that waits are no sign.
      if (at - minute_[0].at >= kQuiet && system > user &&
          user + system >= sysconf(_SC_CLK_TCK)) {
        what =
            " spent more of its processor time in the system than in its "
            "own code for " +
            std::to_string(kQuiet.count()) + " s (" + std::to_string(system) +
            " ticks to " + std::to_string(user) +
            "): its threads wake one another for nothing";
      }
    }
    if (what.empty()) return "";
    const std::string verdict =
        name_ + what +
        (written_ ? ", " + DialoguePart(written_()) : std::string()) + "; " +
        ThreadStates(tree) + "; ended by the test";
    for (const pid_t pid : tree) kill(pid, SIGKILL);
    return verdict;
  }

 private:
  static constexpr std::chrono::seconds kQuiet{60};

  // A minute of samples, for the share of the system in it.
  struct Sample {
    std::chrono::steady_clock::time_point at;
    ProcessorTimes times;
  };

  const pid_t pid_;
  const std::string name_;
  const std::function<std::string()> written_;
  const bool own_threads_;
  std::deque<Sample> minute_;
  long long seen_ = 0;
  std::chrono::steady_clock::time_point since_;
  std::map<pid_t, long long> alone_;
  std::chrono::steady_clock::time_point alone_since_;
};

}  // namespace

std::unique_ptr<Watchdog> WatchProgram(pid_t pid, std::string name,
                                       std::function<std::string()> written,
                                       bool own_threads) {
  const auto watch = std::make_shared<ProgramWatch>(
      pid, std::move(name), std::move(written), own_threads);
  return std::make_unique<Watchdog>(std::chrono::seconds(1),
                                    [watch] { return watch->Look(); });
}

void EndProcessTree(pid_t root) {
  for (const pid_t pid : ProcessTree(root)) kill(pid, SIGKILL);
}
#elif !defined(_WIN32)
std::unique_ptr<Watchdog> WatchProgram(pid_t, std::string,
                                       std::function<std::string()>, bool) {
  return nullptr;
}

void EndProcessTree(pid_t root) { kill(root, SIGKILL); }
#endif

}  // namespace wb::test
