// For the tests of the sort's threads: which thread this is, and whether a
// thread sleeps, as Linux's /proc shows it.
#ifndef WB_SORT_TEST_SLEEPERS_H_
#define WB_SORT_TEST_SLEEPERS_H_

#if defined(__linux__)
#include <unistd.h>

#include <fstream>
#include <string>
#endif

namespace wb::test {

// The kernel's number of the calling thread, where /proc shows its state.
inline long ThisThread() {
#if defined(__linux__)
  return gettid();
#else
  return 0;
#endif
}

#if defined(__linux__)
// Whether the thread sleeps in the kernel, as /proc shows it; without a
// /proc to tell, as if it did.
inline bool Asleep(long thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && line.size() > name_end + 2 &&
         line[name_end + 2] == 'S';
}
#endif

}  // namespace wb::test

#endif  // WB_SORT_TEST_SLEEPERS_H_
