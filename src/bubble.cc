/*
 * Looks up a sweep routine by name in a fixed table and drives it until the requested number of
 * passes is done. Listing, choosing the fastest and running all consult that table, so its order
 * decides the preference. Processor support is tested again at each run.
 */
#include "bubble.h"

#include <algorithm>
#include <utility>

#include "bubble_kernels.h"
#include "cpu.h"

namespace wb {
namespace {

// One pass at a time, exactly as the sort is written down.
void PlainPasses(std::int32_t* values, std::size_t n, std::size_t passes) {
  for (std::size_t pass = 0; pass < passes; ++pass) {
    // Written as j + 1 < n because n - 1 would wrap around for n = 0.
    for (std::size_t j = 0; j + 1 < n; ++j) {
      if (values[j] > values[j + 1]) std::swap(values[j], values[j + 1]);
    }
  }
}

bool Always() { return true; }

struct Kernel {
  std::string_view name;
  bool (*supported)();
  std::size_t width;  // passes in one sweep
  void (*sweep)(std::int32_t* values, std::size_t n, std::size_t passes);
};

// In order of preference; the portable ones need nothing and come last.
constexpr Kernel kKernels[] = {
#if defined(WB_HAVE_X86_KERNELS)
    {"avx512", cpu::HasAvx512, kernels::kAvx512Width, kernels::SweepAvx512},
    {"avx2", cpu::HasAvx2, kernels::kAvx2Width, kernels::SweepAvx2},
#endif
    {"scalar", Always, kernels::kScalarWidth, kernels::SweepScalar},
    {"plain", Always, 1, PlainPasses},
};

// Null means either an unknown name or an unsupported kernel.
const Kernel* Find(std::string_view name) {
  for (const Kernel& kernel : kKernels) {
    if (kernel.name == name) return kernel.supported() ? &kernel : nullptr;
  }
  return nullptr;
}

}  // namespace

std::vector<BubbleKernel> BubbleKernels() {
  std::vector<BubbleKernel> usable;
  for (const Kernel& kernel : kKernels) {
    if (kernel.supported()) usable.push_back({kernel.name, kernel.width});
  }
  return usable;
}

std::string_view FastestBubbleKernel() {
  // Worked out once, on the first call; the portable entries keep the list from being empty.
  static const std::string_view fastest = BubbleKernels().front().name;
  return fastest;
}

bool RunBubblePasses(std::string_view name, std::int32_t* values, std::size_t n,
                     std::size_t passes, const PassProgress& progress) {
  const Kernel* kernel = Find(name);
  if (kernel == nullptr) return false;
  if (n < 2) return true;  // no pairs: every pass compares nothing
  for (std::size_t done = 0; done < passes;) {
    // The last sweep takes the remainder: 20 passes at width 8 run as 8, 8 and 4.
    const std::size_t now = std::min(kernel->width, passes - done);
    kernel->sweep(values, n, now);
    done += now;
    if (progress) progress(done, passes);
  }
  return true;
}

}  // namespace wb
