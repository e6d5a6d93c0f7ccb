// What the sort's threads need of the system. One source per platform,
// chosen by the build.
#ifndef WB_SORT_THREADS_H_
#define WB_SORT_THREADS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace wb {

// The CPUs this process may run on (its affinity, not merely the
// machine's count); at least 1.
std::size_t AvailableCpus();

// Blocks until `value` may no longer hold `old` (it may also wake for
// nothing); WakeAll wakes every thread blocked on `value`. C++20's
// atomic wait on Windows is the platform's own: MinGW-w64's run-time can
// lose a wake-up there.
void WaitWhileEqual(const std::atomic<std::uint64_t>& value, std::uint64_t old);
void WakeAll(std::atomic<std::uint64_t>& value);

}  // namespace wb

#endif  // WB_SORT_THREADS_H_
