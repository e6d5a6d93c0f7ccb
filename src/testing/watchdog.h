// The tests' watchdog: a run that hangs is ended, saying where it stood,
// rather than hold the test until ctest's time limit with nothing said.
#ifndef WB_TESTING_WATCHDOG_H_
#define WB_TESTING_WATCHDOG_H_

#if !defined(_WIN32)
#include <sys/types.h>
#endif

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace wb::test {

// Looks at a run from a thread of its own, every `every`, until it is
// ended. A look returns "" while the run lives; one that finds it stuck
// ends the run itself (kills a process, or ends the test program) and
// returns why, and the watch ends there.
class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds every, std::function<std::string()> look);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog();

  // Ends the watch: why a look found the run stuck, or "".
  std::string End();

 private:
  void Watch();

  const std::chrono::milliseconds every_;
  const std::function<std::string()> look_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::string verdict_;
  std::thread thread_;  // last: it starts once the rest is there
};

#if !defined(_WIN32)
// The watch of a program the test started, with whatever it started: it is
// killed once they have all taken no processor time for a minute, or, in
// the program's own threads, one alone has while the others slept, or they
// have spent the minute mostly in the system. The verdict names `name` (the
// program) and says where the dialogue stood, by `written` (what it has
// written to standard output so far), if given, and what its threads were
// waiting in. `own_threads`: the threads are the program's own, not an
// emulator's, Wine's or Node's, whose threads of their own may sleep for
// good beside one that works, and whose time goes elsewhere. Where no /proc
// tells (elsewhere than Linux), nullptr: no watch.
std::unique_ptr<Watchdog> WatchProgram(
    pid_t pid, std::string name, std::function<std::string()> written = nullptr,
    bool own_threads = false);

// Kills `root` and every process it started, and theirs (where /proc shows
// them; elsewhere `root` alone).
void EndProcessTree(pid_t root);
#endif

}  // namespace wb::test

#endif  // WB_TESTING_WATCHDOG_H_
