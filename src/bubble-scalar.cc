// The pipeline in plain scalar code, for any processor and compiler. Unlike
// the vector kernels, a value goes through all the cells in one step: that
// needs one register per cell instead of two, and the processor overlaps the
// steps of successive values by itself.
#include "bubble_kernels.h"

namespace wb::kernels {

void SweepScalar(std::int32_t* values, std::size_t n, std::size_t passes,
                 const SweepLink* link) {
  constexpr std::int32_t kMin = -2147483647 - 1;
  constexpr std::int32_t kMax = 2147483647;
  // A working cell starts with INT32_MIN, which it hands on as its first
  // output; an idle one holds INT32_MAX and passes every value on.
  std::int32_t cell[kScalarWidth];
  for (std::size_t v = 0; v < kScalarWidth; ++v) {
    cell[v] = v < passes ? kMin : kMax;
  }
  const std::size_t delay = passes;  // the INT32_MIN fillers
  std::size_t horizon = link != nullptr ? 0 : ~std::size_t{0};
  for (std::size_t step = 0; step < n + delay; ++step) {
    if (step >= horizon) [[unlikely]] {
      horizon = link->Advance(step, step > delay ? step - delay : 0);
    }
    std::int32_t x = step < n ? values[step] : kMax;
    for (std::size_t v = 0; v < kScalarWidth; ++v) {
      const std::int32_t low = x < cell[v] ? x : cell[v];
      cell[v] = x < cell[v] ? cell[v] : x;
      x = low;
    }
    if (step >= delay) values[step - delay] = x;
  }
  if (link != nullptr) link->Finish();
}

}  // namespace wb::kernels
