// Linux's /proc, read in one place for the tests: the processes a test
// started and their threads, what each is doing, and the processor time
// they have taken. A stat line's fields follow the command's name, which
// may hold blanks and parentheses of its own: they are read after its last
// parenthesis.
#ifndef WB_TESTING_PROC_H_
#define WB_TESTING_PROC_H_

#if defined(__linux__)
#include <sys/types.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>
#endif

namespace wb::test {

// The kernel's number of the calling thread, where /proc shows its state;
// 0 where there is no /proc.
inline long ThisThread() {
#if defined(__linux__)
  return gettid();
#else
  return 0;
#endif
}

#if defined(__linux__)
// The state of a process, or of one of its threads (not 0): 'R' running,
// 'S' asleep, 'D' asleep beyond signals, 'T' stopped, ...; '\0' once it is
// gone.
char StateOf(pid_t process, pid_t thread = 0);

// Whether a thread of this process sleeps in the kernel; once it is gone,
// as if it did.
inline bool Asleep(long thread) {
  const char state = StateOf(getpid(), static_cast<pid_t>(thread));
  return state == '\0' || state == 'S';
}

// What a thread of a process sleeps in (its wait channel), or "".
std::string WaitChannelOf(pid_t process, pid_t thread);

// The threads of a process, none once it is gone.
std::vector<pid_t> ThreadsOf(pid_t process);

// `root` and every process it started, and theirs: a wrapper's program too.
std::vector<pid_t> ProcessTree(pid_t root);

// The processor time the processes have taken, in clock ticks: in user
// space, in the system, and their reaped children's. The whole only grows
// while any of them runs.
struct ProcessorTimes {
  long long user = 0;
  long long system = 0;
  long long reaped = 0;
  long long All() const { return user + system + reaped; }
};
ProcessorTimes ProcessorTimesOf(const std::vector<pid_t>& processes);

// The processor time each thread of the processes has taken, by thread.
std::map<pid_t, long long> ThreadTimesOf(const std::vector<pid_t>& processes);
#endif

}  // namespace wb::test

#endif  // WB_TESTING_PROC_H_
