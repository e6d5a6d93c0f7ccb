// The WebAssembly build's kernels one sweep at a time, for
// web/tools/kernels.mjs, which runs this in a browser and under Node beside
// the engine's min/max ceiling. A benchmark, not a test.
//   sweeps N ROUNDS [KERNEL...]
// Each round runs every kernel (by default the ones the race would try, and
// `portable`) for 40 sweeps of its full width over the same N random
// values, and keeps its quickest sweep: on a machine whose host takes time
// from it, a sweep that ran whole says what the kernel does. Prints a line
// a kernel: its name, its width, and the compare-exchanges per ns of its
// quickest sweep in each round; then the kernel the program's race picks
// in this engine, after "race".
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sort/bubble.h"
#include "sort/registry.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "sweeps: N ROUNDS [KERNEL...]\n");
    return 2;
  }
  const std::size_t n = std::strtoul(argv[1], nullptr, 10);
  const int rounds = std::atoi(argv[2]);
  std::vector<wb::kernels::Kernel> kernels;
  for (const wb::kernels::Kernel& kernel : wb::kernels::Runnable()) {
    bool wanted = argc == 3 && kernel.name != "plain";
    for (int i = 3; i < argc; ++i) wanted |= kernel.name == argv[i];
    if (wanted) kernels.push_back(kernel);
  }
  std::mt19937 random(1);
  std::vector<std::int32_t> start(n);
  for (std::int32_t& value : start) value = static_cast<std::int32_t>(random());
  std::vector<std::int32_t> values(n);
  std::vector<std::vector<double>> rates(kernels.size());
  wb::Threading one;
  one.threads = 1;
  // Two rounds first, unrecorded, for the engine's optimized code.
  for (int round = -2; round < rounds; ++round) {
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      values = start;
      double quickest = 1e300;
      for (int sweep = 0; sweep < 40; ++sweep) {
        const double before = emscripten_get_now();
        wb::RunBubblePasses(kernels[k].name, values.data(), n, kernels[k].width,
                            nullptr, one);
        quickest = std::min(quickest, emscripten_get_now() - before);
      }
      if (round >= 0) {
        rates[k].push_back(double(kernels[k].width) * double(n) /
                           (quickest * 1e6));
      }
    }
  }
  for (std::size_t k = 0; k < kernels.size(); ++k) {
    std::printf("%.*s %zu", static_cast<int>(kernels[k].name.size()),
                kernels[k].name.data(), kernels[k].width);
    for (double rate : rates[k]) std::printf(" %.3f", rate);
    std::printf("\n");
  }
  const std::string_view race = wb::FastestKernel();
  std::printf("race %.*s\n", static_cast<int>(race.size()), race.data());
}
