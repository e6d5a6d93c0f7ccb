// The threads' platform calls: the CPUs this process may run on, and the
// wait on a value that another thread changes.
#include "sort/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "testing/proc.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace wb {
namespace {

TEST(Threads, CountTheCpusThisProcessMayRunOn) {
  EXPECT_GE(AvailableCpus(), 1u);
#if defined(__linux__)
  // Held to one CPU, as `taskset` or a container's limit holds a process:
  // one, however many the machine has. On a thread of its own, which alone
  // is held.
  std::size_t held = 0;
  std::thread([&held] {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    held = AvailableCpus();
  }).join();
  EXPECT_EQ(held, 1u);
#endif
}

using test::ThisThread;
#if defined(__linux__)
using test::Asleep;
#endif

// Each sleeper waits until the value leaves 0: one WakeAll after the change
// must end every wait, or a sleeper would sleep on for good. On Linux the
// change comes only once every sleeper sleeps; elsewhere some may not yet.
TEST(Threads, WakeAllEndsTheWaitOfEverySleeper) {
  constexpr int kSleepers = 4;
  for (int round = 0; round < 50; ++round) {
    std::atomic<std::uint64_t> value{0};
    std::atomic<int> started{0};
    std::atomic<long> ids[kSleepers] = {};
    std::vector<std::thread> sleepers;
    for (int i = 0; i < kSleepers; ++i) {
      sleepers.emplace_back([&, i] {
        ids[i].store(ThisThread());
        started.fetch_add(1);
        while (value.load() == 0) WaitWhileEqual(value, 0);
      });
    }
    while (started.load() != kSleepers) std::this_thread::yield();
#if defined(__linux__)
    for (const std::atomic<long>& id : ids) {
      while (!Asleep(id.load())) std::this_thread::yield();
    }
#endif
    value.store(1);
    WakeAll(value);
    for (std::thread& sleeper : sleepers) sleeper.join();
  }
}

}  // namespace
}  // namespace wb
