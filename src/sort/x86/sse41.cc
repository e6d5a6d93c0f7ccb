// The pipeline with SSE4.1, for x86 processors without AVX2: 4 lanes in each
// of 6 registers, 24 passes a sweep; 3 registers and 12 passes in 32-bit
// mode, which has 8 vector registers. The cells and the values in flight
// fill 12 of the 16 (6 of the 8), the value leaving the chain one more.
// With a delay line instead of the byte shift, 7 registers and 28 passes (3
// and 12), and no shuffle a step; but each step has more instructions, which
// cores that decode fewer a cycle feel. This file alone is compiled with
// -msse4.1.
#include <immintrin.h>

#include <cstdint>

#include "sort/kernels.h"
#include "sort/pipeline.h"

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

// The same exchanges with a delay line (pipeline.h): one register more
// of cells, as no shuffle needs the value leaving, and none is run. A step
// loads the first register's values from the line, runs the exchanges,
// stores the leaving register whole kLine steps on, its lane 0 to the
// table, and the next table value over that lane 0 in the line, which the
// load kLine - 1 steps later ends on. The index counts 4 bytes a step:
// table entries are 4 bytes apart, the line's 16. Too many registers for
// operands of their own: the loop names them, and takes the cells and
// values in from one array and puts them back, one pointer for both, as
// 32-bit x86 has few registers to spare for pointers.
#define WB_XMM(r) "%%xmm" #r
#define WB_SSE41_LINE_EXCHANGE(c, x, to)         \
  "movdqa " WB_XMM(x) ", " WB_XMM(to) "\n\t"     \
  "pminsd " WB_XMM(c) ", " WB_XMM(to) "\n\t"     \
  "pmaxsd " WB_XMM(x) ", " WB_XMM(c) "\n\t"
// In from `held`, the cells and then the values in flight, and back.
#define WB_MOVE_XMM(at, r) "movdqu " at "(%[held]), " WB_XMM(r) "\n\t"
#define WB_MOVE_XMM_BACK(at, r) "movdqu " WB_XMM(r) ", " at "(%[held])\n\t"
// Cells in the first registers, then the values in flight, then the
// leaving value; f0, the values loaded, is the register after the cells.
#if defined(__x86_64__)
#define WB_SSE41_LINE_F0 WB_XMM(7)
#define WB_SSE41_LINE_LV WB_XMM(14)
#define WB_SSE41_LINE_EXCHANGES(E)                                   \
  E(6, 13, 14) E(5, 12, 13) E(4, 11, 12) E(3, 10, 11) E(2, 9, 10)     \
  E(1, 8, 9) E(0, 7, 8)
#define WB_SSE41_LINE_MOVES(M)                                       \
  M("0", 0) M("16", 1) M("32", 2) M("48", 3) M("64", 4) M("80", 5)      \
  M("96", 6) M("128", 8) M("144", 9) M("160", 10) M("176", 11)          \
  M("192", 12) M("208", 13)
#define WB_SSE41_LINE_CLOBBERS                                       \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",    \
  "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14"
#else
#define WB_SSE41_LINE_F0 WB_XMM(3)
#define WB_SSE41_LINE_LV WB_XMM(6)
#define WB_SSE41_LINE_EXCHANGES(E) E(2, 5, 6) E(1, 4, 5) E(0, 3, 4)
#define WB_SSE41_LINE_MOVES(M) \
  M("0", 0) M("16", 1) M("32", 2) M("64", 4) M("80", 5)
#define WB_SSE41_LINE_CLOBBERS                                       \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6"
#endif
// clang-format on

struct Sse41Line {
  using Reg = __m128i;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kSse41LineCells / kLanes;
  // Long enough that the stores a load reads have left the store buffer,
  // which cannot hand one load the lanes of two stores.
  static constexpr std::size_t kLine = 32;
  static constexpr std::size_t kBlock = 512;
  static Reg Splat(std::int32_t x) { return _mm_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Block(Reg* held, std::int32_t* line, const std::int32_t* in,
                    std::int32_t* out, std::size_t steps) {
    std::int32_t next;
    auto i = -4 * static_cast<std::intptr_t>(steps);
    // clang-format off
    __asm__ volatile(
        WB_SSE41_LINE_MOVES(WB_MOVE_XMM)
        "1:\n\t"
        "movdqu 4(%[line],%[i],4), " WB_SSE41_LINE_F0 "\n\t"
        WB_SSE41_LINE_EXCHANGES(WB_SSE41_LINE_EXCHANGE)
        "movdqu " WB_SSE41_LINE_LV ", %c[later](%[line],%[i],4)\n\t"
        "movd " WB_SSE41_LINE_LV ", (%[out],%[i])\n\t"
        "mov (%[in],%[i]), %[next]\n\t"
        "mov %[next], %c[later](%[line],%[i],4)\n\t"
        "add $4, %[i]\n\t"
        "jnz 1b\n\t"
        WB_SSE41_LINE_MOVES(WB_MOVE_XMM_BACK)
        : [next] "=&r"(next), [i] "+r"(i)
        : [held] "r"(held), [line] "r"(line + kLanes * steps),
          [later] "i"(kLine * kLanes * 4),
          [in] "r"(in + steps), [out] "r"(out + steps)
        : "cc", "memory", WB_SSE41_LINE_CLOBBERS);
    // clang-format on
  }
};

struct Sse41 {
  using Reg = __m128i;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kSse41Cells / kLanes;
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

void SweepSse41Line(std::int32_t* values, std::size_t n, std::size_t passes,
                    const SweepLink* link) {
  PipelinedSweep<Sse41Line>(values, n, passes, link);
}

}  // namespace wb::kernels
