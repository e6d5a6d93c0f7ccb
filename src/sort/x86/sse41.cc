// The pipeline with SSE4.1, for x86 processors without AVX2 and for 32-bit
// x86, which has 8 vector registers: 4 lanes in each of 3 registers, 12
// passes a sweep. Three cells and three values in flight fill 6 of the 8,
// leaving 2 for the rotation. This file alone is compiled with -msse4.1.
#include <immintrin.h>

#include "kernels.h"
#include "pipeline.h"

namespace wb::kernels {
namespace {

struct Sse41 {
  using Reg = __m128i;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kSse41Width / kLanes;
  static Reg Splat(std::int32_t x) { return _mm_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static Reg Exchange(std::size_t, Reg& cell, Reg x) {
    const Reg low = _mm_min_epi32(x, cell);
    cell = _mm_max_epi32(cell, x);
    return low;
  }
  // Lanes move down: lane 0 leaves straight to memory, and one byte shift
  // across the two registers takes the next value into lane 3.
  static Reg Wrap(Reg leaving, const std::int32_t* in, std::int32_t* out) {
    *out = _mm_cvtsi128_si32(leaving);
    return _mm_alignr_epi8(_mm_set1_epi32(*in), leaving, 4);
  }
};

}  // namespace

void SweepSse41(std::int32_t* values, std::size_t n, std::size_t passes,
                const SweepLink* link) {
  PipelinedSweep<Sse41>(values, n, passes, link);
}

}  // namespace wb::kernels
