// The pipeline with AVX2: 8 lanes in each of 6 registers, 48 passes a sweep.
// Six cells and six values in flight fill 12 of the 16 registers; the
// rotation's index and the work registers take the rest.
// This file alone is compiled with -mavx2.
#include <immintrin.h>

#include "kernels.h"
#include "pipeline.h"

namespace wb::kernels {
namespace {

struct Avx2 {
  using Reg = __m256i;
  static constexpr std::size_t kLanes = 8;
  static constexpr std::size_t kRegs = kAvx2Width / kLanes;
  static Reg Splat(std::int32_t x) { return _mm256_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // Min and max share two execution ports, exclusive or has three: for a
  // third of the registers the minimum is cell ^ x ^ maximum instead, which
  // spreads the work over all three.
  static Reg Exchange(std::size_t v, Reg& cell, Reg x) {
    const Reg high = _mm256_max_epi32(cell, x);
    const Reg low = v % 3 == 0
                        ? _mm256_xor_si256(_mm256_xor_si256(cell, x), high)
                        : _mm256_min_epi32(cell, x);
    cell = high;
    return low;
  }
  // Lanes move up: lane 7 leaves through lane 0, where the next value
  // comes in. AVX2 has no shift across the two 128-bit halves, so a
  // rotation and a blend.
  static Reg Wrap(Reg leaving, const std::int32_t* in, std::int32_t* out) {
    const Reg rotated = _mm256_permutevar8x32_epi32(
        leaving, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6));
    _mm_storeu_si32(out, _mm256_castsi256_si128(rotated));
    return _mm256_blend_epi32(rotated, _mm256_set1_epi32(*in), 1);
  }
};

}  // namespace

void SweepAvx2(std::int32_t* values, std::size_t n, std::size_t passes,
               const SweepLink* link) {
  PipelinedSweep<Avx2>(values, n, passes, link);
}

}  // namespace wb::kernels
