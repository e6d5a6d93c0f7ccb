// The pipeline for any processor. With GCC and Clang its registers are the
// compilers' generic vectors of 4 lanes, which become the processor's own
// vector instructions where it has them (SSE2 on any x86-64, NEON, ...) and
// plain scalar code elsewhere: 6 registers, 24 passes a sweep. Other
// compilers get the same sweep a value at a time, through 24 cells.
#include "sort/kernels.h"
#include "sort/pipeline.h"

namespace wb::kernels {
namespace {

#if defined(__GNUC__) || defined(__clang__)
struct Portable {
  typedef std::int32_t Reg __attribute__((vector_size(16)));
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kPortableCells / kLanes;
  static Reg Splat(std::int32_t x) { return Reg{x, x, x, x}; }
  static Reg Load(const std::int32_t* p) { return Reg{p[0], p[1], p[2], p[3]}; }
  static Reg Exchange(std::size_t, Reg& cell, Reg x) {
#if defined(__SSE4_1__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
    // Built for a vector unit with a minimum and a maximum: one
    // instruction each.
    const Reg low = x < cell ? x : cell;
    cell = x < cell ? cell : x;
    return low;
#else
    // A compare and bitwise operations, which any vector unit has: where x
    // is the smaller, the two swap.
    const Reg swap = (cell ^ x) & (x < cell);
    const Reg low = cell ^ swap;
    cell = x ^ swap;
    return low;
#endif
  }
  // Lanes move down: lane 0 leaves, and the next value comes into lane 3.
  static Reg Wrap(Reg leaving, const std::int32_t* in, std::int32_t* out) {
    *out = leaving[0];
    return __builtin_shufflevector(leaving, Splat(*in), 1, 2, 3, 4);
  }
};
#endif

}  // namespace

void SweepPortable(std::int32_t* values, std::size_t n, std::size_t passes,
                   const SweepLink* link) {
#if defined(__GNUC__) || defined(__clang__)
  PipelinedSweep<Portable>(values, n, passes, link);
#else
  constexpr std::int32_t kMin = -2147483647 - 1;
  constexpr std::int32_t kMax = 2147483647;
  // A working cell starts with INT32_MIN, which it hands on as its first
  // output; an idle one holds INT32_MAX and passes every value on.
  // The fused sweeps' passes as one chain of cells.
  constexpr std::size_t kCells = Width(kPortableCells);
  std::int32_t cell[kCells];
  for (std::size_t v = 0; v < kCells; ++v) {
    cell[v] = v < passes ? kMin : kMax;
  }
  const std::size_t delay = passes;  // the INT32_MIN fillers
  std::size_t horizon = link != nullptr ? 0 : ~std::size_t{0};
  for (std::size_t step = 0; step < n + delay; ++step) {
    if (step >= horizon) {
      horizon = link->Advance(step, step > delay ? step - delay : 0);
    }
    std::int32_t x = step < n ? values[step] : kMax;
    for (std::size_t v = 0; v < kCells; ++v) {
      const std::int32_t low = x < cell[v] ? x : cell[v];
      cell[v] = x < cell[v] ? cell[v] : x;
      x = low;
    }
    if (step >= delay) values[step - delay] = x;
  }
  if (link != nullptr) link->Finish();
#endif
}

}  // namespace wb::kernels
