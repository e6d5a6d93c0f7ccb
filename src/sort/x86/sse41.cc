// The pipeline with SSE4.1, for x86 processors without AVX2: 4 lanes in each
// of 6 registers, 24 passes a sweep; 3 registers and 12 passes in 32-bit
// mode, which has 8 vector registers. The cells and the values in flight
// fill 12 of the 16 (6 of the 8), the value leaving the chain one more.
// This file alone is compiled with -msse4.1.
#include <immintrin.h>

#include <cstdint>

#include "kernels.h"
#include "pipeline.h"

namespace wb::kernels {
namespace {

// The steps of a sweep in assembly: written with intrinsics, GCC and Clang
// copy the cells and values about every step. SSE's instructions overwrite
// their first operand, so each exchange copies its value once, into the
// register of the value entering the next cell, which that register has
// just taken in, and takes the minimum there.
// clang-format off
#define WB_SSE41_EXCHANGE(c, x, to)          \
  "movdqa %[" x "], %[" to "]\n\t"           \
  "pminsd %[" c "], %[" to "]\n\t"           \
  "pmaxsd %[" x "], %[" c "]\n\t"
// The registers from the last down to the first.
#if defined(__x86_64__)
#define WB_SSE41_EXCHANGES                                           \
  WB_SSE41_EXCHANGE("c5", "f5", "lv") WB_SSE41_EXCHANGE("c4", "f4", "f5") \
  WB_SSE41_EXCHANGE("c3", "f3", "f4") WB_SSE41_EXCHANGE("c2", "f2", "f3") \
  WB_SSE41_EXCHANGE("c1", "f1", "f2") WB_SSE41_EXCHANGE("c0", "f0", "f1")
#define WB_SSE41_OPERANDS                                            \
  [c0] "+x"(cell[0]), [c1] "+x"(cell[1]), [c2] "+x"(cell[2]),        \
  [c3] "+x"(cell[3]), [c4] "+x"(cell[4]), [c5] "+x"(cell[5]),        \
  [f0] "+x"(flight[0]), [f1] "+x"(flight[1]), [f2] "+x"(flight[2]),  \
  [f3] "+x"(flight[3]), [f4] "+x"(flight[4]), [f5] "+x"(flight[5])
#else
#define WB_SSE41_EXCHANGES                                           \
  WB_SSE41_EXCHANGE("c2", "f2", "lv") WB_SSE41_EXCHANGE("c1", "f1", "f2") \
  WB_SSE41_EXCHANGE("c0", "f0", "f1")
#define WB_SSE41_OPERANDS                                            \
  [c0] "+x"(cell[0]), [c1] "+x"(cell[1]), [c2] "+x"(cell[2]),        \
  [f0] "+x"(flight[0]), [f1] "+x"(flight[1]), [f2] "+x"(flight[2])
#endif
// clang-format on

struct Sse41 {
  using Reg = __m128i;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kSse41Width / kLanes;
  static Reg Splat(std::int32_t x) { return _mm_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  // Lanes move down: lane 0 leaves straight to memory, and one byte shift
  // across two registers takes the next value into lane 3. It is loaded
  // into the first register, whose value has entered its cells.
  static void Stream(Reg* cell, Reg* flight, const std::int32_t* in,
                     std::int32_t* out, std::size_t steps) {
    Reg leaving;
    if (steps == 0) return;  // the loop runs at least once
    auto i = -static_cast<std::intptr_t>(steps);
    __asm__ volatile("1:\n\t" WB_SSE41_EXCHANGES
                     "movd %[lv], (%[out],%[i],4)\n\t"
                     "movd (%[in],%[i],4), %[f0]\n\t"
                     "palignr $4, %[lv], %[f0]\n\t"
                     "add $1, %[i]\n\t"
                     "jnz 1b"
                     : WB_SSE41_OPERANDS, [lv] "=&x"(leaving), [i] "+r"(i)
                     : [in] "r"(in + steps), [out] "r"(out + steps)
                     : "cc", "memory");
  }
};

}  // namespace

void SweepSse41(std::int32_t* values, std::size_t n, std::size_t passes,
                const SweepLink* link) {
  PipelinedSweep<Sse41>(values, n, passes, link);
}

}  // namespace wb::kernels
