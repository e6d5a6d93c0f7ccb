// The pipeline with AVX-512: 16 lanes in each of 12 registers, 192 passes a
// sweep. Twelve cells and twelve values in flight fill 24 of the 32
// registers, leaving room for the rotation and the work registers.
// This file alone is compiled with -mavx512f.
//
// Two ways to take a cell's minimum, each faster on some processors: where
// 512-bit min and max share one execution port (Intel's server cores), the
// minimum as cell ^ x ^ maximum in one ternary-logic instruction, which has
// two ports, balances the load; where min, max and ternary logic issue four
// a cycle alike (AMD's Zen 5), the plain minimum is shorter to wait for.
#include <immintrin.h>

#include "sort/kernels.h"
#include "sort/pipeline.h"

namespace wb::kernels {
namespace {

template <bool kTernaryMinimum>
struct Avx512 {
  using Reg = __m512i;
  static constexpr std::size_t kLanes = 16;
  static constexpr std::size_t kRegs = kAvx512Cells / kLanes;
  static Reg Splat(std::int32_t x) { return _mm512_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) { return _mm512_loadu_si512(p); }
  static Reg Exchange(std::size_t, Reg& cell, Reg x) {
    if constexpr (kTernaryMinimum) {
      const Reg high = _mm512_max_epi32(cell, x);
      const Reg low = _mm512_ternarylogic_epi32(cell, x, high, 0x96);
      cell = high;
      return low;
    } else {
      // The minimum into x's register, which dies here, and the maximum
      // into the cell's: neither needs a copy.
      const Reg low = _mm512_min_epi32(x, cell);
      cell = _mm512_max_epi32(cell, x);
      return low;
    }
  }
  // Lanes move down: lane 0 leaves straight to memory, and one valignd
  // shifts the rest and takes the next value, broadcast by the load itself,
  // into lane 15. One shuffle a step, and no blend.
  static Reg Wrap(Reg leaving, const std::int32_t* in, std::int32_t* out) {
    _mm_storeu_si32(out, _mm512_castsi512_si128(leaving));
    return _mm512_alignr_epi32(_mm512_set1_epi32(*in), leaving, 1);
  }
};

}  // namespace

void SweepAvx512(std::int32_t* values, std::size_t n, std::size_t passes,
                 const SweepLink* link) {
  PipelinedSweep<Avx512<false>>(values, n, passes, link);
}

void SweepAvx512Ternary(std::int32_t* values, std::size_t n, std::size_t passes,
                        const SweepLink* link) {
  PipelinedSweep<Avx512<true>>(values, n, passes, link);
}

}  // namespace wb::kernels
