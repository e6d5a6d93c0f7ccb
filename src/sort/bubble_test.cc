// Every kernel this processor can run, against the passes run one at a time.
#include "bubble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace wb {

void PrintTo(const BubbleKernel& kernel, std::ostream* out) {
  *out << kernel.name;
}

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

class KernelTest : public testing::TestWithParam<BubbleKernel> {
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
  const BubbleKernel kernel = GetParam();
  const std::size_t w = kernel.width;
  std::mt19937 random(7);
  for (std::size_t n : Sizes()) {
    for (std::size_t passes : {std::size_t{1}, w - 1, w, w + 1, 2 * w + 3}) {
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
  const BubbleKernel kernel = GetParam();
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
          ASSERT_TRUE(RunBubblePasses(kernel.name, got.data(), n, passes,
                                      nullptr, threading));
          ASSERT_EQ(got.values(), expected.values());
          ASSERT_TRUE(got.guards_intact());
        }
      }
    }
  }
}

TEST_P(KernelTest, GoesOnWithTheThreadsTheSystemGives) {
  const BubbleKernel kernel = GetParam();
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
    ASSERT_TRUE(RunBubblePasses(
        kernel.name, got.data(), n, n,
        [&](std::size_t done, std::size_t) { last = done; }, threading));
    EXPECT_EQ(got, sorted);
    EXPECT_EQ(last, n) << "progress reached the end";
  }
}

// More threads than CPUs, and one of them refused by the system while the
// next would be given: the sweeps still go round the threads that run, each
// exactly once and after the one before it, so the passes equal the plain
// ones. Fewer passes than values, so that a sweep run twice shows; a sweep
// left out keeps the one after it waiting, which the test's time limit
// catches.
TEST_P(KernelTest, RunsEverySweepOnceWhenAThreadIsRefused) {
  const BubbleKernel kernel = GetParam();
  const std::size_t threads = std::thread::hardware_concurrency() + 3;
  const std::size_t passes = (threads + 2) * kernel.width + 3;
  const std::size_t n = 2 * passes + 1000;
  std::mt19937 random(13);
  const std::vector<std::int32_t> values = Values(Pattern::kRandom, n, random);
  Guarded expected(values);
  ASSERT_TRUE(RunBubblePasses("plain", expected.data(), n, passes));
  for (std::size_t refused : {std::size_t{0}, std::size_t{1}, threads - 2}) {
    SCOPED_TRACE(testing::Message()
                 << kernel.name << ": " << threads << " threads, start "
                 << refused << " refused");
    std::size_t asked = 0;
    Threading threading;
    threading.threads = threads;
    threading.chunk = 64;
    threading.start = [&](std::function<void()> body) {
      if (asked++ == refused) {
        throw std::system_error(
            std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return std::thread(std::move(body));
    };
    Guarded got(values);
    std::size_t last = 0;
    ASSERT_TRUE(RunBubblePasses(
        kernel.name, got.data(), n, passes,
        [&](std::size_t done, std::size_t) { last = done; }, threading));
    EXPECT_EQ(got.values(), expected.values());
    EXPECT_TRUE(got.guards_intact());
    EXPECT_EQ(last, passes);
  }
}

TEST_P(KernelTest, FullSortEqualsAReferenceSort) {
  const BubbleKernel kernel = GetParam();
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
                         testing::ValuesIn(BubbleKernels()),
                         [](const auto& kernel) {
                           // Test names take letters, digits and _ only.
                           std::string name(kernel.param.name);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(BubbleKernels, PlainIsAlwaysThereAndComesLast) {
  const std::vector<BubbleKernel> kernels = BubbleKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.back().name, "plain");
  // The fastest is one this processor runs, a variant of the widest
  // instruction set there is.
  const std::vector<BubbleKernel> raced =
      RacedBubbleKernels(cpu::ThisProcessor());
  ASSERT_FALSE(raced.empty());
  EXPECT_EQ(raced.front().name, kernels.front().name);
  EXPECT_TRUE(std::any_of(
      raced.begin(), raced.end(),
      [](const BubbleKernel& k) { return k.name == FastestBubbleKernel(); }));
}

// The kernels chosen for processors other than this one, from what they
// and their operating systems answer: one that runs an instruction the
// processor lacks, or whose registers the system does not save, would stop
// there. The values follow what these processors answer.
TEST(BubbleKernels, ChoosesByWhatTheProcessorAndSystemReport) {
#if !defined(__x86_64__) && !defined(__i386__)
  GTEST_SKIP() << "the choice by cpuid is x86's";
#else
  struct Processor {
    const char* name;
    cpu::Report report;
    std::vector<std::string_view> raced;     // by a 64-bit build
    std::vector<std::string_view> raced_32;  // by a 32-bit one: no AVX-512
  };
  const std::vector<std::string_view> avx512 = {"avx512", "avx512-ternlog"};
  const std::vector<std::string_view> avx2 = {"avx2", "avx2-xor"};
  const std::vector<std::string_view> sse41 = {"sse41"};
  const std::vector<std::string_view> portable = {"portable"};
  const Processor processors[] = {
      // Its highest leaf is 5, and it answers leaf 7 with leaf 5's values.
      {"Intel Pentium 4 (Prescott)",
       {5, 0x0000441d, 0x00000040, 0},
       portable,
       portable},
      {"Intel Core 2 Duo E8400 (Penryn): SSE4.1, no AVX",
       {13, 0x0008e3fd, 0, 0},
       sse41,
       sse41},
      {"Intel Core i7-2600 (Sandy Bridge): AVX, no AVX2",
       {13, 0x1fbae3ff, 0, 0x7},
       sse41,
       sse41},
      {"Intel Core i7-4770 under a system without XSAVE",
       {13, 0x77fafbbf, 0x000027ab, 0},
       sse41,
       sse41},
      {"Intel Core i7-4770 under a system saving no AVX state",
       {13, 0x7ffafbbf, 0x000027ab, 0x3},
       sse41,
       sse41},
      {"AMD Ryzen 9 5950X (Zen 3)",
       {16, 0x7ed8320b, 0x219c97a9, 0x207},
       avx2,
       avx2},
      {"Intel Core i7-12700K (Alder Lake)",
       {32, 0x7ffafbff, 0x239ca7eb, 0x207},
       avx2,
       avx2},
      {"Intel Xeon (Sapphire Rapids) under a system saving no AVX-512 state",
       {32, 0x7ffefbff, 0xf3bfbffb, 0x7},
       avx2,
       avx2},
      {"Intel Xeon (Sapphire Rapids)",
       {32, 0x7ffefbff, 0xf3bfbffb, 0x602e7},
       avx512,
       avx2},
      {"AMD EPYC (Zen 4)", {16, 0x7ef8320b, 0xf1bf97a9, 0x2e7}, avx512, avx2},
  };
  const std::vector<BubbleKernel> built = BuiltBubbleKernels();
  for (const Processor& processor : processors) {
    SCOPED_TRACE(processor.name);
    const cpu::Features features = cpu::FeaturesOf(processor.report);
    std::vector<std::string_view> raced;
    for (const BubbleKernel& kernel : RacedBubbleKernels(features)) {
      raced.push_back(kernel.name);
    }
#if defined(__x86_64__)
    EXPECT_EQ(raced, processor.raced);
#else
    EXPECT_EQ(raced, processor.raced_32);
#endif
    // It may run the raced kernels and every narrower one built, no other.
    std::vector<std::string_view> usable, narrower;
    for (const BubbleKernel& kernel : BubbleKernelsFor(features)) {
      usable.push_back(kernel.name);
    }
    for (const BubbleKernel& kernel : built) {
      if (!narrower.empty() || (!raced.empty() && kernel.name == raced[0])) {
        narrower.push_back(kernel.name);
      }
    }
    EXPECT_EQ(usable, narrower);
  }
#endif
}

TEST(BubbleKernels, RefusesAKernelItCannotRun) {
  std::vector<std::int32_t> values = {3, 2, 1};
  EXPECT_FALSE(RunBubblePasses("quantum", values.data(), 3, 3));
  const auto usable = BubbleKernels();
  for (const BubbleKernel& built : BuiltBubbleKernels()) {
    const bool runs = std::any_of(
        usable.begin(), usable.end(),
        [&](const BubbleKernel& k) { return k.name == built.name; });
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
