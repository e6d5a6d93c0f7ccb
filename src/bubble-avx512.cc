// The pipeline with AVX-512: 16 lanes in each of 12 registers, 192 passes a
// sweep. Twelve cells and twelve values in flight fill 24 of the 32
// registers, leaving room for the rotation and the work registers.
// This file alone is compiled with -mavx512f.
#include <immintrin.h>

#include "bubble_kernels.h"
#include "bubble_pipeline.h"

namespace wb::kernels {
namespace {

struct Avx512 {
  using Reg = __m512i;
  static constexpr std::size_t kLanes = 16;
  static constexpr std::size_t kRegs = kAvx512Width / kLanes;
  static Reg Splat(std::int32_t x) { return _mm512_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) { return _mm512_load_si512(p); }
  // The minimum as cell ^ x ^ maximum, in one ternary-logic instruction:
  // 512-bit min and max share one execution port, the ternary logic has two.
  static Reg Exchange(std::size_t, Reg& cell, Reg x) {
    const Reg high = _mm512_max_epi32(cell, x);
    const Reg low = _mm512_ternarylogic_epi32(cell, x, high, 0x96);
    cell = high;
    return low;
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

void SweepAvx512(std::int32_t* values, std::size_t n, std::size_t passes) {
  PipelinedSweep<Avx512>(values, n, passes);
}

}  // namespace wb::kernels
