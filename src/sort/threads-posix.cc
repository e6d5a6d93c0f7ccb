/*
 * Counts CPUs from the affinity mask or else those online, and waits and wakes through C++20
 * atomics.
 */
#include <sched.h>
#include <unistd.h>

#include "sort/threads.h"

namespace wb {

std::size_t AvailableCpus() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  // Reached off Linux, or when the mask cannot be read, for instance because it outgrows
  // cpu_set_t.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

void WaitWhileEqual(const std::atomic<std::uint64_t>& value,
                    std::uint64_t old) {
  value.wait(old, std::memory_order_acquire);
}

void WakeAll(std::atomic<std::uint64_t>& value) { value.notify_all(); }

}  // namespace wb
