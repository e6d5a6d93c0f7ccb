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

// The kernels of one instruction set stand together in the registry; which
// is the faster depends on the processor's execution ports, which no feature
// flag tells. So they race on a small table, each a sweep at a time, three
// rounds interleaved so that a passing disturbance hurts one round only:
// about a tenth of a millisecond, once. Entrants of different widths are
// compared by their time per pass.
//
// WebAssembly's kernels differ in the registers they ask of the engine,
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

Kernel Race() {
  const std::vector<Kernel> entrants = Entrants(cpu::ThisProcessor());
  if (entrants.size() == 1) return entrants.front();
  std::vector<std::int32_t> table(kRaceValues);
  std::vector<std::chrono::duration<double>> best(
      entrants.size(), std::chrono::duration<double>::max());
  for (int round = 0; round < kRaceRounds; ++round) {
    for (std::size_t i = 0; i < entrants.size(); ++i) {
      std::uint32_t seed = 12345;
      for (std::int32_t& value : table) {
        seed = seed * 1103515245u + 12345u;
        value = static_cast<std::int32_t>(seed >> 1);
      }
      const auto start = std::chrono::steady_clock::now();
      entrants[i].sweep(table.data(), table.size(), entrants[i].width, nullptr);
      best[i] = std::min<std::chrono::duration<double>>(
          best[i], std::chrono::steady_clock::now() - start);
    }
  }
  return FastestOf(entrants, best);
}

const Kernel& FastestOf(
    const std::vector<Kernel>& entrants,
    const std::vector<std::chrono::duration<double>>& sweeps) {
  // Entrants may differ in width: the fastest runs a pass in least time.
  const auto per_pass = [&](std::size_t i) {
    return sweeps[i].count() / static_cast<double>(entrants[i].width);
  };
  std::size_t fastest = 0;
  for (std::size_t i = 1; i < entrants.size(); ++i) {
    if (per_pass(i) < per_pass(fastest)) fastest = i;
  }
  return entrants[fastest];
}

}  // namespace kernels

std::string_view FastestKernel() {
  static const std::string_view fastest = kernels::Race().name;
  return fastest;
}

}  // namespace wb
