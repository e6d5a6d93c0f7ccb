#include "sort/race.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "sort/bubble.h"
#include "sort/cpu.h"

namespace wb {
namespace kernels {
namespace {

// Variants for one instruction set stand together in the registry; which is the
// faster depends on the processor's execution ports, which no feature flag
// tells. So they race on a small table, each a sweep at a time, three rounds
// interleaved so that a passing disturbance hurts one round only: about a
// tenth of a millisecond, once. Variants of different widths are compared
// by their time per pass.
//
// WebAssembly's variants differ in the registers they ask of the engine,
// which only a trial tells too. There the clock is coarse (5 us, in a page
// 100 us without isolation) and a function's first runs are the engine's
// quick first compilation, until its optimizing one is ready: a larger
// table and more rounds, some 10 ms once, of which the best counts.
#if defined(__EMSCRIPTEN__)
constexpr std::size_t kRaceValues = 1 << 16;
constexpr int kRaceRounds = 8;
#else
constexpr std::size_t kRaceValues = 4096;
constexpr int kRaceRounds = 3;
#endif

}  // namespace

const Kernel& Race() {
  const std::vector<const Kernel*> variants = Entrants(cpu::ThisProcessor());
  if (variants.size() == 1) return *variants.front();
  std::vector<std::int32_t> table(kRaceValues);
  std::vector<std::chrono::duration<double>> best(
      variants.size(), std::chrono::duration<double>::max());
  for (int round = 0; round < kRaceRounds; ++round) {
    for (std::size_t i = 0; i < variants.size(); ++i) {
      std::uint32_t seed = 12345;
      for (std::int32_t& value : table) {
        seed = seed * 1103515245u + 12345u;
        value = static_cast<std::int32_t>(seed >> 1);
      }
      const auto start = std::chrono::steady_clock::now();
      variants[i]->sweep(table.data(), table.size(), variants[i]->width,
                         nullptr);
      best[i] = std::min<std::chrono::duration<double>>(
          best[i], std::chrono::steady_clock::now() - start);
    }
  }
  return FastestOf(variants, best);
}

const Kernel& FastestOf(
    const std::vector<const Kernel*>& variants,
    const std::vector<std::chrono::duration<double>>& sweeps) {
  // Variants may differ in width: the fastest runs a pass in least time.
  const auto per_pass = [&](std::size_t i) {
    return sweeps[i].count() / static_cast<double>(variants[i]->width);
  };
  std::size_t fastest = 0;
  for (std::size_t i = 1; i < variants.size(); ++i) {
    if (per_pass(i) < per_pass(fastest)) fastest = i;
  }
  return *variants[fastest];
}

}  // namespace kernels

std::string_view FastestBubbleKernel() {
  static const std::string_view fastest = kernels::Race().name;
  return fastest;
}

}  // namespace wb
