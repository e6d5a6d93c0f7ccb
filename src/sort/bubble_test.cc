// Every kernel this processor can run, against the passes run one at a time.
#include "sort/bubble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "sort/hand_over.h"
#include "sort/race.h"
#include "sort/registry.h"
#include "sort/threads.h"
#include "testing/proc.h"
#include "testing/watchdog.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace wb {

namespace kernels {
void PrintTo(const Kernel& kernel, std::ostream* out) { *out << kernel.name; }
}  // namespace kernels

namespace {

constexpr std::int32_t kGuard = 0x5a5a5a5a;
constexpr std::size_t kGuardSlots = 64;

enum class Pattern { kRandom, kFewValues, kAllEqual, kSorted, kReversed };

std::vector<std::int32_t> Values(Pattern pattern, std::size_t n,
                                 std::mt19937& random) {
  std::vector<std::int32_t> values(n);
  for (std::size_t i = 0; i < n; ++i) {
    switch (pattern) {
      case Pattern::kRandom:
        values[i] = static_cast<std::int32_t>(random());
        break;
      case Pattern::kFewValues:
        values[i] = static_cast<std::int32_t>(random() % 5) - 2;
        break;
      case Pattern::kAllEqual:
        values[i] = 7;
        break;
      case Pattern::kSorted:
      case Pattern::kReversed:
        values[i] = static_cast<std::int32_t>(i) - 1000;
        break;
    }
  }
  if (pattern == Pattern::kReversed) std::reverse(values.begin(), values.end());
  if (pattern == Pattern::kRandom || pattern == Pattern::kFewValues) {
    // The extremes are also what the pipeline fills and flushes with.
    for (std::size_t i = 0; i < n; i += 7) {
      values[i] = i % 2 ? INT32_MIN : INT32_MAX;
    }
  }
  return values;
}

// The values with guard slots on both sides, to catch a kernel that reads
// or writes past them.
class Guarded {
 public:
  explicit Guarded(const std::vector<std::int32_t>& values)
      : slots_(values.size() + 2 * kGuardSlots, kGuard) {
    std::copy(values.begin(), values.end(), data());
  }
  std::int32_t* data() { return slots_.data() + kGuardSlots; }
  std::vector<std::int32_t> values() const {
    return {slots_.begin() + kGuardSlots, slots_.end() - kGuardSlots};
  }
  bool guards_intact() const {
    return std::all_of(slots_.begin(), slots_.begin() + kGuardSlots,
                       [](std::int32_t v) { return v == kGuard; }) &&
           std::all_of(slots_.end() - kGuardSlots, slots_.end(),
                       [](std::int32_t v) { return v == kGuard; });
  }

 private:
  std::vector<std::int32_t> slots_;
};

// Ends the test program, naming the sweep it waited for, when a threaded
// run of passes shows no progress for a minute: a fault in the threads'
// numbering, or a missed wake-up, would otherwise hang the test until
// ctest's limit. The caller shows progress after each of its own sweeps,
// which on any machine, however loaded, comes many times a minute.
class PassWatch {
 public:
  // `what`: the run, as the failure names it; `threads`: the threads the
  // sweeps go round, the caller's among them.
  PassWatch(std::string what, std::size_t width, std::size_t threads)
      : what_(std::move(what)),
        width_(width),
        threads_(threads),
        watchdog_(std::chrono::seconds(1), [this] { return Look(); }) {}

  // The progress to hand the run: records it, then calls `also`.
  PassProgress Progress(PassProgress also = nullptr) {
    return [this, also](std::size_t done, std::size_t total) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        shown_ = done;
        total_ = total;
        ++updates_;
      }
      if (also) also(done, total);
    };
  }

 private:
  static constexpr std::chrono::seconds kQuiet{60};

  std::string Look() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (updates_ != seen_) {
      seen_ = updates_;
      since_ = now;
    } else if (now - since_ >= kQuiet) {
      Fail();
    }
    return "";
  }

  [[noreturn]] void Fail() const {
    std::string waited;
    if (total_ != 0 && shown_ >= total_) {
      waited =
          "every sweep came, but the run never returned: a thread never "
          "ended";
    } else if (shown_ == 0) {
      waited = "the caller's own first sweep, 0, never ended";
    } else {
      // The caller ran sweep shown/width - 1 and now waits, in its next one,
      // for the sweeps of the other threads in between.
      const std::size_t next = shown_ / width_ - 1 + threads_;
      waited = "the caller's sweep " + std::to_string(next) +
               " waits for sweep " + std::to_string(next - 1) +
               " (from sweep " + std::to_string(shown_ / width_) +
               " on, of the other threads), which never came";
    }
    std::fprintf(stderr,
                 "%s: no progress for %lld s (%zu of %zu passes shown): %s\n",
                 what_.c_str(), static_cast<long long>(kQuiet.count()), shown_,
                 total_, waited.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }

  const std::string what_;
  const std::size_t width_;
  const std::size_t threads_;
  std::mutex mutex_;
  std::uint64_t updates_ = 0;
  std::uint64_t seen_ = 0;
  std::chrono::steady_clock::time_point since_ =
      std::chrono::steady_clock::now();
  std::size_t shown_ = 0;
  std::size_t total_ = 0;
  test::Watchdog watchdog_;  // last: it looks at the fields above
};

class KernelTest : public testing::TestWithParam<kernels::Kernel> {
 protected:
  // Sizes 0, 1, 2, around the kernel's width, several widths and a
  // remainder, and a few thousand.
  std::vector<std::size_t> Sizes() const {
    const std::size_t w = GetParam().width;
    std::vector<std::size_t> sizes = {0, 1,     2,         3,   w - 1,
                                      w, w + 1, 3 * w + 5, 2500};
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
  }
};

TEST_P(KernelTest, PassesEqualThePlainPasses) {
  const kernels::Kernel kernel = GetParam();
  const std::size_t w = kernel.width;
  // The sweeps of the kernel's cells that make up a sweep of its width
  // split the passes at each multiple of the cells.
  const std::size_t cells = w / kernels::kFusedSweeps;
  // Longer than two turns of those sweeps, so that each waits for the one
  // before it.
  std::vector<std::size_t> sizes = Sizes();
  sizes.push_back(2 * kernels::kFusedTurn + 5);
  std::mt19937 random(7);
  for (std::size_t n : sizes) {
    for (std::size_t passes :
         {std::size_t{1}, cells, cells + 1, w - 1, w, w + 1, 2 * w + 3}) {
      if (passes == 0) continue;
      for (Pattern pattern :
           {Pattern::kRandom, Pattern::kFewValues, Pattern::kReversed}) {
        SCOPED_TRACE(testing::Message()
                     << kernel.name << ": n " << n << ", passes " << passes
                     << ", pattern " << static_cast<int>(pattern));
        const std::vector<std::int32_t> values = Values(pattern, n, random);
        Guarded expected(values);
        Guarded got(values);
        ASSERT_TRUE(RunBubblePasses("plain", expected.data(), n, passes));
        ASSERT_TRUE(RunBubblePasses(kernel.name, got.data(), n, passes));
        ASSERT_EQ(got.values(), expected.values());
        ASSERT_TRUE(got.guards_intact());
      }
    }
  }
}

TEST_P(KernelTest, ThreadedPassesEqualThePlainPasses) {
  const kernels::Kernel kernel = GetParam();
  const std::size_t w = kernel.width;
  std::mt19937 random(5);
  for (std::size_t n : Sizes()) {
    // A sweep or less, several, and counts that end in the middle of one.
    for (std::size_t passes : {w, 3 * w, 3 * w + 1, 4 * w - 1}) {
      for (std::size_t threads = 1; threads <= 5; ++threads) {
        for (std::size_t chunk :
             {std::size_t{1}, std::size_t{7}, std::size_t{2048}}) {
          SCOPED_TRACE(testing::Message()
                       << kernel.name << ": n " << n << ", passes " << passes
                       << ", threads " << threads << ", chunk " << chunk);
          const std::vector<std::int32_t> values =
              Values(Pattern::kRandom, n, random);
          Guarded expected(values);
          Guarded got(values);
          ASSERT_TRUE(RunBubblePasses("plain", expected.data(), n, passes));
          Threading threading;
          threading.threads = threads;
          threading.chunk = chunk;
          const std::size_t sweeps = (passes + w - 1) / w;
          PassWatch watch(
              testing::PrintToString(kernel) + ": n " + std::to_string(n) +
                  ", passes " + std::to_string(passes) + ", threads " +
                  std::to_string(threads) + ", chunk " + std::to_string(chunk),
              w, std::min(threads, sweeps));
          ASSERT_TRUE(RunBubblePasses(kernel.name, got.data(), n, passes,
                                      watch.Progress(), threading));
          ASSERT_EQ(got.values(), expected.values());
          ASSERT_TRUE(got.guards_intact());
        }
      }
    }
  }
}

TEST_P(KernelTest, GoesOnWithTheThreadsTheSystemGives) {
  const kernels::Kernel kernel = GetParam();
  const std::size_t n = 3000;
  std::mt19937 random(9);
  const std::vector<std::int32_t> values = Values(Pattern::kRandom, n, random);
  std::vector<std::int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t allowed : {0u, 1u, 2u}) {
    SCOPED_TRACE(testing::Message() << kernel.name << ": threads allowed "
                                    << allowed << " beside the caller");
    std::size_t started = 0;
    Threading threading;
    threading.threads = 4;
    threading.start = [&](std::function<void()> body) {
      if (started == allowed) {
        throw std::system_error(
            std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      ++started;
      return std::thread(std::move(body));
    };
    std::vector<std::int32_t> got = values;
    std::size_t last = 0;
    PassWatch watch(std::string(kernel.name) + ": threads allowed " +
                        std::to_string(allowed) + " beside the caller",
                    kernel.width, 1 + allowed);
    ASSERT_TRUE(RunBubblePasses(
        kernel.name, got.data(), n, n,
        watch.Progress([&](std::size_t done, std::size_t) { last = done; }),
        threading));
    EXPECT_EQ(got, sorted);
    EXPECT_EQ(last, n) << "progress reached the end";
  }
}

// More threads than CPUs (on up to 13 of them: 16 threads at most, so that
// the work, which grows as the square of the threads, stays that of a small
// machine on a large one), and one of them refused by the system while the
// next would be given: the sweeps still go round the threads that run, each
// exactly once and after the one before it, so the passes equal the plain
// ones. Fewer passes than values, so that a sweep run twice shows; a sweep
// left out keeps the one after it waiting, which the watchdog names.
TEST_P(KernelTest, RunsEverySweepOnceWhenAThreadIsRefused) {
  const kernels::Kernel kernel = GetParam();
  const std::size_t threads =
      std::min<std::size_t>(std::thread::hardware_concurrency(), 13) + 3;
  const std::size_t passes = (threads + 2) * kernel.width + 3;
  const std::size_t n = 2 * passes + 1000;
  std::mt19937 random(13);
  const std::vector<std::int32_t> values = Values(Pattern::kRandom, n, random);
  Guarded expected(values);
  // The reference on one thread, with no watchdog to need: for the widest
  // kernels the table is large enough for threads.
  Threading one;
  one.threads = 1;
  ASSERT_TRUE(
      RunBubblePasses("plain", expected.data(), n, passes, nullptr, one));
  // A start refused; taken by the system but never begun, as a browser's
  // worker that fails to load: the run waits for it no longer than its
  // bound; or begun only after that, once the run has shown its first
  // sweep. Each way the caller's sweeps go round the threads that had
  // begun in time, so its progress comes every so many sweeps: at most
  // threads - 1 (fewer where a helper was slow to begin, as Node's workers
  // are).
  enum class Start { kRefused, kNeverBegun, kLate };
  // The late one first: where the team counts a thread that had not begun,
  // its progress shows it before the thread that never begins hangs it.
  for (const Start how : {Start::kLate, Start::kRefused, Start::kNeverBegun}) {
    for (std::size_t refused : {std::size_t{0}, std::size_t{1}, threads - 2}) {
      const std::string what = std::string(kernel.name) + ": " +
                               std::to_string(threads) + " threads, start " +
                               std::to_string(refused) +
                               (how == Start::kRefused      ? " refused"
                                : how == Start::kNeverBegun ? " never begun"
                                                            : " begun late");
      SCOPED_TRACE(what);
      // The late one's: 1 once the run has shown a sweep, 2 once it ended.
      const auto late = std::make_shared<std::atomic<std::uint64_t>>(0);
      std::size_t asked = 0;
      Threading threading;
      threading.threads = threads;
      threading.chunk = 64;
      threading.begin_bound = std::chrono::milliseconds(50);
      threading.start = [&](std::function<void()> body) {
        if (asked++ != refused) return std::thread(std::move(body));
        switch (how) {
          case Start::kRefused:
            throw std::system_error(std::make_error_code(
                std::errc::resource_unavailable_try_again));
          case Start::kNeverBegun:
            return std::thread([] {});
          case Start::kLate:
            break;
        }
        return std::thread([late, body = std::move(body)] {
          while (late->load() == 0) WaitWhileEqual(*late, 0);
          body();
          late->store(2);
          WakeAll(*late);
        });
      };
      Guarded got(values);
      std::vector<std::size_t> shown;
      PassWatch watch(what, kernel.width, threads - 1);
      ASSERT_TRUE(
          RunBubblePasses(kernel.name, got.data(), n, passes,
                          watch.Progress([&](std::size_t done, std::size_t) {
                            shown.push_back(done);
                            if (late->load() == 0) {
                              late->store(1);
                              WakeAll(*late);
                            }
                          }),
                          threading));
      EXPECT_EQ(got.values(), expected.values());
      EXPECT_TRUE(got.guards_intact());
      // The team as the caller's second sweep shows it: there are more
      // sweeps than threads.
      ASSERT_GE(shown.size(), 2u);
      const std::size_t team = shown[1] / kernel.width - 1;
      EXPECT_GE(team, 1u);
      EXPECT_LT(team, threads) << "the helper not begun in time in the team";
      std::vector<std::size_t> expected_shown;
      const std::size_t sweeps = (passes + kernel.width - 1) / kernel.width;
      for (std::size_t s = 0; s < sweeps; s += std::max<std::size_t>(team, 1)) {
        expected_shown.push_back(std::min(passes, (s + 1) * kernel.width));
      }
      if (expected_shown.back() < passes) expected_shown.push_back(passes);
      EXPECT_EQ(shown, expected_shown);
      if (how == Start::kLate) {
        for (std::uint64_t now; (now = late->load()) != 2;) {
          WaitWhileEqual(*late, now);
        }
      }
    }
  }
}

// A long run goes in stages, the team of threads timed against one thread
// now and then: whatever the stages' sizes and whichever way each goes, by
// the clock, every sweep runs once and after the one before it. Enough
// stages for the trials that come between others, a first stage that
// takes the whole run, and a thread refused.
TEST_P(KernelTest, PassesInWeighedStagesEqualThePlainPasses) {
  const kernels::Kernel kernel = GetParam();
  const std::size_t passes = 30 * kernel.width + 1;
  const std::size_t n = 1000;
  std::mt19937 random(17);
  const std::vector<std::int32_t> values = Values(Pattern::kRandom, n, random);
  Guarded expected(values);
  ASSERT_TRUE(RunBubblePasses("plain", expected.data(), n, passes));
  for (std::size_t stage : {1u, 2u, 5u, 64u}) {
    for (std::size_t threads : {2u, 3u}) {
      for (bool refuse : {false, true}) {
        const std::string what = std::string(kernel.name) + ": stage " +
                                 std::to_string(stage) + ", threads " +
                                 std::to_string(threads) +
                                 (refuse ? ", one refused" : "");
        SCOPED_TRACE(what);
        std::size_t asked = 0;
        Threading threading;
        threading.threads = threads;
        threading.chunk = 7;
        threading.stage = stage;
        threading.start = [&](std::function<void()> body) {
          if (refuse && asked++ % 3 == 0) {
            throw std::system_error(std::make_error_code(
                std::errc::resource_unavailable_try_again));
          }
          return std::thread(std::move(body));
        };
        Guarded got(values);
        std::size_t last = 0;
        PassWatch watch(what, kernel.width, threads);
        ASSERT_TRUE(RunBubblePasses(
            kernel.name, got.data(), n, passes,
            watch.Progress([&](std::size_t done, std::size_t) { last = done; }),
            threading));
        EXPECT_EQ(got.values(), expected.values());
        EXPECT_TRUE(got.guards_intact());
        EXPECT_EQ(last, passes);
      }
    }
  }
}

TEST_P(KernelTest, FullSortEqualsAReferenceSort) {
  const kernels::Kernel kernel = GetParam();
  std::mt19937 random(11);
  for (std::size_t n : Sizes()) {
    for (Pattern pattern :
         {Pattern::kRandom, Pattern::kFewValues, Pattern::kAllEqual,
          Pattern::kSorted, Pattern::kReversed}) {
      SCOPED_TRACE(testing::Message()
                   << kernel.name << ": n " << n << ", pattern "
                   << static_cast<int>(pattern));
      std::vector<std::int32_t> values = Values(pattern, n, random);
      Guarded got(values);
      ASSERT_TRUE(RunBubblePasses(kernel.name, got.data(), n, n));
      std::sort(values.begin(), values.end());
      ASSERT_EQ(got.values(), values);
      ASSERT_TRUE(got.guards_intact());
    }
  }
}

TEST_P(KernelTest, ReportsProgressUpToEveryPass) {
  std::vector<std::int32_t> values(500, 1);
  std::size_t last = 0;
  bool rising = true;
  ASSERT_TRUE(RunBubblePasses(GetParam().name, values.data(), values.size(),
                              values.size(),
                              [&](std::size_t done, std::size_t total) {
                                rising = rising && done > last;
                                last = done;
                                EXPECT_EQ(total, values.size());
                              }));
  EXPECT_TRUE(rising);
  EXPECT_EQ(last, values.size());
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest,
                         testing::ValuesIn(kernels::Runnable()),
                         [](const auto& kernel) {
                           // Test names take letters, digits and _ only.
                           std::string name(kernel.param.name);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The helpers wait for the team's count before they take their sweeps:
// once it is published every one of them must wake, not merely one, or the
// sweeps of the others never come. Here each helper is asleep on the count
// before the next is started (on Linux, where /proc shows it), so that the
// count finds them all waiting.
TEST(Team, WakesEveryHelperAsleepOnItsCount) {
  constexpr std::size_t kThreads = 5;
  const std::size_t passes = 3 * kThreads;  // sweeps for every helper
  const std::size_t n = 1000;
  std::mt19937 random(19);
  const std::vector<std::int32_t> values = Values(Pattern::kRandom, n, random);
  Guarded expected(values);
  ASSERT_TRUE(RunBubblePasses("plain", expected.data(), n, passes));
  std::size_t started = 0;  // each asleep before the next, on Linux
  Threading threading;
  threading.threads = kThreads;
  threading.chunk = 64;
  threading.start = [&](std::function<void()> body) {
    const auto id = std::make_shared<std::atomic<long>>(0);
    std::thread helper([id, body = std::move(body)] {
      id->store(test::ThisThread());
      body();
    });
#if defined(__linux__)
    while (id->load() == 0) std::this_thread::yield();
    while (!test::Asleep(id->load())) std::this_thread::yield();
#endif
    ++started;
    return helper;
  };
  Guarded got(values);
  PassWatch watch("plain: 4 helpers asleep on the team's count", 1, kThreads);
  ASSERT_TRUE(RunBubblePasses("plain", got.data(), n, passes, watch.Progress(),
                              threading));
  EXPECT_EQ(got.values(), expected.values());
  EXPECT_TRUE(got.guards_intact());
  EXPECT_EQ(started, kThreads - 1);
}

// Held to one CPU, or to two, as `taskset -c 0` or `taskset -c 0,1` holds
// the program: a table large enough for threads gets one for each CPU it
// may run on, not for each the machine has. On a thread held so, which
// alone is held, and whose threads inherit it.
TEST(Team, TakesAThreadForEachCpuTheAffinityAllows) {
#if !defined(__linux__)
  GTEST_SKIP() << "held to CPUs here by Linux's sched_setaffinity";
#else
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  for (const int cpus : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "held to " << cpus << " CPUs");
    if (CPU_COUNT(&all) < cpus) {
      std::printf("this test may run on fewer than %d CPUs\n", cpus);
      continue;
    }
    std::size_t threads = 0;
    std::size_t helpers = 0;
    std::thread([&] {
      cpu_set_t held;
      CPU_ZERO(&held);
      for (int cpu = 0, set = 0; set < cpus; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &held);
          ++set;
        }
      }
      ASSERT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
      threads = DefaultThreads(kThreadsPayFrom);
      std::vector<std::int32_t> values(kThreadsPayFrom);
      for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::int32_t>(values.size() - i);
      }
      Threading threading;
      threading.start = [&helpers](std::function<void()> body) {
        ++helpers;
        return std::thread(std::move(body));
      };
      PassWatch watch("plain: held to " + std::to_string(cpus) + " CPUs", 1,
                      static_cast<std::size_t>(cpus));
      ASSERT_TRUE(RunBubblePasses("plain", values.data(), values.size(), 4,
                                  watch.Progress(), threading));
    }).join();
    EXPECT_EQ(threads, static_cast<std::size_t>(cpus));
    EXPECT_EQ(helpers, static_cast<std::size_t>(cpus - 1));
  }
#endif
}

// A long run goes in stages, each timed, on the team or on one thread: the
// team first, then, once its threads are held up while it is less than
// twice as fast as one thread, one thread for a trial, then the faster,
// with the slower tried again every 8 stages while that holds. Before its
// first stage and each of its trials the team is tried on a sample ("S+"
// where its threads run side by side, "S-" where they are starved of
// CPUs), and where they are starved, one thread runs a stage instead.
// Here the clock gives each stage a time by its sweeps and who ran it, the
// team's threads are held up from a stage of the test's, and the samples
// say what the test says; the stages are of 8 sweeps, the trials of 4.
TEST(WeighedRun, GoesOnTheFasterAndTriesTheSlowerEveryEightStages) {
  constexpr std::size_t kThreads = 4;
  const std::size_t sweeps = 140;  // plain: a pass each
  const std::size_t n = 300;
  const auto times = [](const char* stage, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += stage;
    return text;
  };
  const struct {
    const char* name;
    double team;  // time per sweep: before the team's third stage,
    double late;  // and from it on
    int held_up;  // the team's stage from which its threads are held up;
                  // 0: never
    std::string samples;  // '+' a sample where the team runs, '-' one where
                          // it is starved; '+' beyond the string
    std::string stages;
  } cases[] = {
      {"the team slower", 2.0, 2.0, 1, "",
       "S+ T8 O4 " + times("O8 ", 7) + "S+ T4 " + times("O8 ", 7) +
           "S+ T4 O8 "},
      // A sample that finds the team starved: one thread at once, instead
      // of the team's stage or trial.
      {"the team slower, its second trial refused", 2.0, 2.0, 1, "++-",
       "S+ T8 O4 " + times("O8 ", 7) + "S+ T4 " + times("O8 ", 7) +
           "S- O8 O4 "},
      {"the samples always starved", 0.3, 0.3, 1, "-----",
       "S- O8 " + times("O8 ", 7) + "S- O8 " + times("O8 ", 7) + "S- O8 O4 "},
      {"the samples starved only at first", 0.3, 0.3, 1, "-",
       "S- O8 " + times("O8 ", 7) + "S+ " + times("T8 ", 9) + "T4 "},
      // Held up and less than twice as fast: one thread tried again every
      // 8 stages; either side of a speed-up of 2, and beyond.
      {"the team 1.5 times as fast", 1 / 1.5, 1 / 1.5, 1, "",
       "S+ T8 O4 " + times("T8 ", 7) + "O4 " + times("T8 ", 7) + "O4 T8 "},
      {"the team 1.9 times as fast", 1 / 1.9, 1 / 1.9, 1, "",
       "S+ T8 O4 " + times("T8 ", 7) + "O4 " + times("T8 ", 7) + "O4 T8 "},
      {"the team 2.1 times as fast", 1 / 2.1, 1 / 2.1, 1, "",
       "S+ T8 O4 " + times("T8 ", 16)},
      {"the team 3.3 times as fast", 0.3, 0.3, 1, "",
       "S+ T8 O4 " + times("T8 ", 16)},
      // Slower from its third stage than one thread was: one thread at
      // once, the team tried again every 8 stages.
      {"the team faster, then slower", 0.5, 2.0, 1, "",
       "S+ T8 O4 T8 T8 " + times("O8 ", 7) + "S+ T4 " + times("O8 ", 6) +
           "O4 "},
      // Never held up, one thread is never tried, however slow the team,
      // and its stages grow to 8 times as long.
      {"the team never held up", 2.0, 2.0, 0, "", "S+ T8 T16 T32 T64 T20 "},
      // Held up from its third stage, when it turns slower: one thread is
      // tried then, and taken. Till then its stages grew.
      {"the team held up once slower", 0.5, 2.0, 3, "",
       "S+ T8 T16 T32 O4 " + times("O8 ", 7) + "S+ T4 O8 O8 O4 "},
  };
  std::mt19937 random(23);
  const std::vector<std::int32_t> values = Values(Pattern::kRandom, n, random);
  Guarded expected(values);
  ASSERT_TRUE(RunBubblePasses("plain", expected.data(), n, sweeps));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stages;
    int team_stages = 0;
    std::size_t started = 0;
    Threading threading;
    threading.threads = kThreads;
    threading.chunk = 16;
    threading.stage = 8;
    threading.start = [&](std::function<void()> body) {
      ++started;
      return std::thread(std::move(body));
    };
    threading.stage_time = [&](bool team, std::size_t count) {
      stages += (team ? "T" : "O") + std::to_string(count) + " ";
      const double per_sweep = !team               ? 1.0
                               : ++team_stages < 3 ? c.team
                                                   : c.late;
      return std::chrono::duration<double>(per_sweep *
                                           static_cast<double>(count));
    };
    // Asked after the stage's time.
    threading.held_up = [&](std::size_t) {
      return c.held_up != 0 && team_stages >= c.held_up;
    };
    std::size_t samples = 0;
    threading.team_runs = [&] {
      const bool runs =
          samples >= c.samples.size() || c.samples[samples] == '+';
      ++samples;
      stages += runs ? "S+ " : "S- ";
      return runs;
    };
    Guarded got(values);
    PassWatch watch(std::string("plain: weighed, ") + c.name, 1, kThreads);
    ASSERT_TRUE(RunBubblePasses("plain", got.data(), n, sweeps,
                                watch.Progress(), threading));
    EXPECT_EQ(stages, c.stages);
    EXPECT_EQ(got.values(), expected.values());
    // The helpers once for the run, not for each of its team's stages, and
    // not at all where only one thread ran.
    EXPECT_EQ(started,
              stages.find('T') != std::string::npos ? kThreads - 1 : 0);
  }
}

// By default a table of kTeamWeighedFrom numbers or more, on more than one
// CPU, goes in weighed stages: the team's first a 64th of the run's sweeps
// (at least 4 for each thread), then one thread's trial of a quarter of
// that; a smaller table is not weighed. Held to two CPUs, so that a 64th of
// 1,024 sweeps is more than the least stage, 8; the team slower.
TEST(WeighedRun, ALargeTableByDefaultGoesInStagesOfA64thOfTheRun) {
#if !defined(__linux__)
  GTEST_SKIP() << "held to CPUs here by Linux's sched_setaffinity";
#else
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "this test may run on one CPU";
  constexpr std::size_t kSweeps = 1024;  // plain: a pass each
  for (const std::size_t n : {kTeamWeighedFrom, kTeamWeighedFrom - 1}) {
    SCOPED_TRACE(testing::Message() << n << " values");
    std::string stages;
    std::thread([&] {
      cpu_set_t held;
      CPU_ZERO(&held);
      for (int cpu = 0, set = 0; set < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &held);
          ++set;
        }
      }
      ASSERT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
      std::vector<std::int32_t> values(n);
      for (std::size_t i = 0; i < n; ++i) {
        values[i] = static_cast<std::int32_t>(n - i);
      }
      Threading threading;
      threading.stage_time = [&](bool team, std::size_t count) {
        stages += (team ? "T" : "O") + std::to_string(count) + " ";
        return std::chrono::duration<double>((team ? 2.0 : 1.0) *
                                             static_cast<double>(count));
      };
      threading.held_up = [](std::size_t) { return true; };
      threading.team_runs = [] { return true; };
      PassWatch watch("plain: " + std::to_string(n) + " values on 2 CPUs", 1,
                      2);
      ASSERT_TRUE(RunBubblePasses("plain", values.data(), n, kSweeps,
                                  watch.Progress(), threading));
    }).join();
    if (n >= kTeamWeighedFrom) {
      EXPECT_EQ(stages.substr(0, 11), "T16 O4 O16 ");
    } else {
      EXPECT_EQ(stages, "");
    }
  }
#endif
}

// A sweep hands over an eighth of each thread's share of the table at a
// time, no fewer than 2,048 values and no more than 32,768.
TEST(HandOver, ChunkIsAnEighthOfEachThreadsShareWithinItsBounds) {
  const struct {
    std::size_t n;
    std::size_t threads;
    std::size_t chunk;
  } cases[] = {
      {5'000, 2, 2'048},      {65'536, 4, 2'048},   {65'600, 4, 2'050},
      {131'072, 4, 4'096},    {999'999, 16, 7'812}, {2'097'152, 8, 32'768},
      {2'097'408, 8, 32'768}, {999'999, 2, 32'768}, {999'999, 1, 32'768},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kernels::HandOverChunk(c.n, c.threads), c.chunk)
        << "n " << c.n << ", threads " << c.threads;
  }
}

// The weighed run's two judgements, against what was measured: 15 threads
// on CPUs of their own slept 15 to 100 times in a stage of 81 sweeps, and a
// round over a sample took them 0.4 to 1.1 ms where one thread took 0.4;
// with a busy loop on every CPU, 35 ms or more.
TEST(WeighedRun, JudgesTheTeamByItsSleepsAndItsSample) {
  const struct {
    std::size_t sleeps, sweeps, threads;
    bool held_up;
  } stages[] = {
      {15, 81, 15, false}, {100, 81, 15, false}, {177, 81, 15, false},
      {178, 81, 15, true}, {489, 60, 15, true},  {10, 4, 2, false},
      {11, 4, 2, true},
  };
  for (const auto& c : stages) {
    EXPECT_EQ(HeldUp(c.sleeps, c.sweeps, c.threads), c.held_up)
        << c.sleeps << " sleeps in " << c.sweeps << " sweeps on " << c.threads
        << " threads";
  }
  using Ms = std::chrono::duration<double, std::milli>;
  const struct {
    double team, one;
    bool side_by_side;
  } samples[] = {
      {0.4, 0.4, true},   {1.1, 0.4, true},   {3.19, 0.4, true},
      {3.21, 0.4, false}, {35.0, 0.4, false}, {57.0, 0.4, false},
  };
  for (const auto& c : samples) {
    EXPECT_EQ(SideBySide(Ms(c.team), Ms(c.one)), c.side_by_side)
        << "team " << c.team << " ms, one thread " << c.one << " ms";
  }
}

// A sweep counts the times it waited asleep for the one before it, which
// is how a weighed run tells a team held up from one that runs side by
// side: not while its values are there, nor while it only spins, once
// each time it sleeps. The sweep before writes only once the follower is
// seen asleep (on Linux, where /proc shows it).
TEST(HandOver, CountsEachWaitAsleepForTheSweepBefore) {
  constexpr std::size_t kN = 100;
  kernels::SweepCount before;
  kernels::SweepCount own;
  const kernels::SweepLink link(&before, 0, &own, kN + 1, kN, 10);
  before.written.store(kN);  // all there: no wait
  EXPECT_EQ(link.Advance(0, 0), 10u);
  EXPECT_EQ(own.sleeps.load(), 0u);

  kernels::SweepCount behind;
  kernels::SweepCount mine;
  const kernels::SweepLink waiting(&behind, 0, &mine, kN + 1, kN, 10);
  std::atomic<long> id{0};
  std::thread follower([&] {
    id.store(test::ThisThread());
    waiting.Advance(0, 0);  // needs one value written
  });
#if defined(__linux__)
  while (id.load() == 0) std::this_thread::yield();
  while (!test::Asleep(id.load())) std::this_thread::yield();
#endif
  behind.written.store(1, std::memory_order_seq_cst);
  if (behind.asleep.load(std::memory_order_seq_cst) != 0) {
    WakeAll(behind.written);
  }
  follower.join();
#if defined(__linux__)
  EXPECT_EQ(mine.sleeps.load(), 1u);
#else
  EXPECT_LE(mine.sleeps.load(), 1u);
#endif
}

// The race keeps the entrant that runs a pass in least time, by each one's
// time for a sweep of its full width, which may differ between entrants:
// a slower sweep of more passes may win. Equal paces keep the first.
TEST(Race, KeepsTheVariantThatRunsAPassInLeastTime) {
  const struct {
    const char* name;
    std::vector<std::size_t> widths;
    std::vector<double> sweeps;
    std::size_t fastest;
  } cases[] = {
      {"equal widths", {48, 48}, {2.0, 1.0}, 1},
      {"the slower sweep of more passes", {48, 56}, {1.0, 1.1}, 1},
      {"the faster sweep of fewer passes", {56, 48}, {1.25, 1.0}, 1},
      {"equal paces", {48, 96}, {1.0, 2.0}, 0},
      {"four entrants", {48, 48, 56, 56}, {1.0, 0.9, 1.2, 1.0}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<kernels::Kernel> entrants;
    std::vector<std::chrono::duration<double>> sweeps;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      entrants.push_back({"", "", nullptr, c.widths[i], nullptr});
      sweeps.emplace_back(c.sweeps[i]);
    }
    EXPECT_EQ(&kernels::FastestOf(entrants, sweeps), &entrants[c.fastest]);
  }
}

TEST(BubbleKernels, PlainIsAlwaysThereAndComesLast) {
  const std::vector<kernels::Kernel> runnable = kernels::Runnable();
  ASSERT_FALSE(runnable.empty());
  EXPECT_EQ(runnable.back().name, "plain");
  // The fastest is one of the race's entrants on this processor: of the
  // widest instruction set it has.
  const std::vector<kernels::Kernel> entrants =
      kernels::Entrants(cpu::ThisProcessor());
  EXPECT_NE(std::find_if(entrants.begin(), entrants.end(),
                         [](const kernels::Kernel& k) {
                           return k.name == FastestKernel();
                         }),
            entrants.end());
  EXPECT_EQ(entrants.front().name, runnable.front().name);
}

// Each kernel runs a sweep of its own: two names for one sweep would race
// it against itself, and the kernel it stands for would never run.
TEST(BubbleKernels, EachHasASweepOfItsOwn) {
  std::vector<kernels::Sweep> sweeps;
  for (const kernels::Kernel& kernel : kernels::Runnable()) {
    const kernels::Kernel* found = kernels::Find(kernel.name);
    ASSERT_NE(found, nullptr) << kernel.name;
    EXPECT_EQ(std::count(sweeps.begin(), sweeps.end(), found->sweep), 0)
        << kernel.name;
    sweeps.push_back(found->sweep);
  }
}

TEST(BubbleKernels, RefusesAKernelItCannotRun) {
  std::vector<std::int32_t> values = {3, 2, 1};
  EXPECT_FALSE(RunBubblePasses("quantum", values.data(), 3, 3));
  const auto runnable = kernels::Runnable();
  for (const kernels::Kernel& built : kernels::Built()) {
    const bool runs = std::any_of(
        runnable.begin(), runnable.end(),
        [&](const kernels::Kernel& k) { return k.name == built.name; });
    SCOPED_TRACE(built.name);
    EXPECT_EQ(RunBubblePasses(built.name, values.data(), 3, 0), runs);
    if (!runs) {
      EXPECT_FALSE(RunBubblePasses(built.name, values.data(), 3, 3));
    }
  }
  EXPECT_EQ(values, (std::vector<std::int32_t>{3, 2, 1}));
}

}  // namespace
}  // namespace wb
