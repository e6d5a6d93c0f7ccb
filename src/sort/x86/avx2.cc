// The pipeline with AVX2: 8 lanes in each of 6 registers, 48 passes a sweep;
// 3 registers and 24 passes in 32-bit mode. The cells and the values in
// flight fill 12 of the 16 registers (6 of the 8), the rotation's index and
// the value leaving the chain two more. With a delay line instead of the
// rotation, 7 registers and 56 passes (3 and 24): where the rotation and
// its blend take the pipes that min and max need (AMD's Zen), the step
// then has min and max alone on them. This file alone is compiled with
// -mavx2.
//
// Two ways to take a cell's minimum, each faster on some processors: where
// min and max issue on two ports of three (Intel's cores), taking a third of
// the minima as cell ^ x ^ maximum moves work to the third; where they issue
// on four (AMD's Zen), the plain minimum is fewer instructions.
#include <immintrin.h>

#include <cstdint>

#include "sort/kernels.h"
#include "sort/pipeline.h"

namespace wb::kernels {
namespace {

// The steps of a sweep in assembly: written with intrinsics, GCC and Clang
// copy the cells and values about every step, or keep some in memory, and
// spend more instructions on that than on the exchanges. Here the minimum
// of register v goes straight into the register of the value entering
// v + 1, which that register has just taken in: no copy at all.
//
// One exchange: x is the value entering cell c, `to` gets the minimum.
// clang-format off
#define WB_AVX2_MIN(c, x, to)                   \
  "vpminsd %[" x "], %[" c "], %[" to "]\n\t"   \
  "vpmaxsd %[" x "], %[" c "], %[" c "]\n\t"
#define WB_AVX2_XOR(c, x, to)                   \
  "vpxor %[" x "], %[" c "], %[" to "]\n\t"     \
  "vpmaxsd %[" x "], %[" c "], %[" c "]\n\t"    \
  "vpxor %[" c "], %[" to "], %[" to "]\n\t"
// The registers from the last down to the first; E0 for those whose number
// is a multiple of three.
#if defined(__x86_64__)
#define WB_AVX2_EXCHANGES(E0, E)                                   \
  E("c5", "f5", "lv") E("c4", "f4", "f5") E0("c3", "f3", "f4")     \
  E("c2", "f2", "f3") E("c1", "f1", "f2") E0("c0", "f0", "f1")
#define WB_AVX2_OPERANDS                                           \
  [c0] "+x"(cell[0]), [c1] "+x"(cell[1]), [c2] "+x"(cell[2]),      \
  [c3] "+x"(cell[3]), [c4] "+x"(cell[4]), [c5] "+x"(cell[5]),      \
  [f0] "+x"(flight[0]), [f1] "+x"(flight[1]), [f2] "+x"(flight[2]), \
  [f3] "+x"(flight[3]), [f4] "+x"(flight[4]), [f5] "+x"(flight[5])
#else
#define WB_AVX2_EXCHANGES(E0, E)                                   \
  E("c2", "f2", "lv") E("c1", "f1", "f2") E0("c0", "f0", "f1")
#define WB_AVX2_OPERANDS                                           \
  [c0] "+x"(cell[0]), [c1] "+x"(cell[1]), [c2] "+x"(cell[2]),      \
  [f0] "+x"(flight[0]), [f1] "+x"(flight[1]), [f2] "+x"(flight[2])
#endif
// Then the wrap. Lanes move down: lane 0 of the leaving value goes out, and
// lane 7 takes the next value. AVX2 has no shift across the two 128-bit
// halves, so a rotation and a blend; the next value is broadcast into the
// first register, whose value has entered its cells.
#define WB_AVX2_STREAM(E0, E)                                      \
  __asm__ volatile("1:\n\t"                                        \
                   WB_AVX2_EXCHANGES(E0, E)                        \
                   "vmovd %x[lv], (%[out],%[i],4)\n\t"             \
                   "vpbroadcastd (%[in],%[i],4), %[f0]\n\t"        \
                   "vpermd %[lv], %[turn], %[lv]\n\t"              \
                   "vpblendd $0x80, %[f0], %[lv], %[f0]\n\t"       \
                   "add $1, %[i]\n\t"                              \
                   "jnz 1b"                                        \
                   : WB_AVX2_OPERANDS, [lv] "=&x"(leaving),        \
                     [i] "+r"(i)                                   \
                   : [turn] "x"(turn), [in] "r"(in + steps),       \
                     [out] "r"(out + steps)                        \
                   : "cc", "memory")

// The same exchanges with a delay line (pipeline.h): one register more
// of cells, as no rotation index is needed, and no shuffle. A step loads
// the first register's values from the line, runs the exchanges, stores
// the leaving register whole kLine steps on, its lane 0 to the table, and
// the next table value over that lane 0 in the line, which the load kLine
// - 1 steps later ends on. The index counts 4 bytes a step: table entries
// are 4 bytes apart, the line's 32. Too many registers for operands of
// their own: the loop names them, and takes the cells and values in from
// one array and puts them back, one pointer for both, as 32-bit x86 has
// few registers to spare for pointers.
#define WB_YMM(r) "%%ymm" #r
#define WB_AVX2_LINE_MIN(c, x, to)                        \
  "vpminsd " WB_YMM(x) ", " WB_YMM(c) ", " WB_YMM(to) "\n\t" \
  "vpmaxsd " WB_YMM(x) ", " WB_YMM(c) ", " WB_YMM(c) "\n\t"
#define WB_AVX2_LINE_XOR(c, x, to)                        \
  "vpxor " WB_YMM(x) ", " WB_YMM(c) ", " WB_YMM(to) "\n\t"   \
  "vpmaxsd " WB_YMM(x) ", " WB_YMM(c) ", " WB_YMM(c) "\n\t"  \
  "vpxor " WB_YMM(c) ", " WB_YMM(to) ", " WB_YMM(to) "\n\t"
// In from `held`, the cells and then the values in flight, and back.
#define WB_MOVE_YMM(at, r) "vmovdqu " at "(%[held]), " WB_YMM(r) "\n\t"
#define WB_MOVE_YMM_BACK(at, r) "vmovdqu " WB_YMM(r) ", " at "(%[held])\n\t"
// Cells in the first registers, then the values in flight, then the
// leaving value; f0, the values loaded, is the register after the cells.
#if defined(__x86_64__)
#define WB_AVX2_LINE_F0 WB_YMM(7)
#define WB_AVX2_LINE_LV WB_YMM(14)
#define WB_AVX2_LINE_LV_LOW "%%xmm14"
#define WB_AVX2_LINE_EXCHANGES(E0, E)                                 \
  E0(6, 13, 14) E(5, 12, 13) E(4, 11, 12) E0(3, 10, 11) E(2, 9, 10)    \
  E(1, 8, 9) E0(0, 7, 8)
#define WB_AVX2_LINE_MOVES(M)                                         \
  M("0", 0) M("32", 1) M("64", 2) M("96", 3) M("128", 4) M("160", 5)     \
  M("192", 6) M("256", 8) M("288", 9) M("320", 10) M("352", 11)          \
  M("384", 12) M("416", 13)
#define WB_AVX2_LINE_CLOBBERS                                         \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",     \
  "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14"
#else
#define WB_AVX2_LINE_F0 WB_YMM(3)
#define WB_AVX2_LINE_LV WB_YMM(6)
#define WB_AVX2_LINE_LV_LOW "%%xmm6"
#define WB_AVX2_LINE_EXCHANGES(E0, E) E(2, 5, 6) E(1, 4, 5) E0(0, 3, 4)
#define WB_AVX2_LINE_MOVES(M) \
  M("0", 0) M("32", 1) M("64", 2) M("128", 4) M("160", 5)
#define WB_AVX2_LINE_CLOBBERS                                         \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6"
#endif
#define WB_AVX2_LINE_STREAM(E0, E)                                        \
  __asm__ volatile(                                                       \
      WB_AVX2_LINE_MOVES(WB_MOVE_YMM)                                     \
      "1:\n\t"                                                            \
      "vmovdqu 4(%[line],%[i],8), " WB_AVX2_LINE_F0 "\n\t"                \
      WB_AVX2_LINE_EXCHANGES(E0, E)                                       \
      "vmovdqu " WB_AVX2_LINE_LV ", %c[later](%[line],%[i],8)\n\t"        \
      "vmovd " WB_AVX2_LINE_LV_LOW ", (%[out],%[i])\n\t"                  \
      "mov (%[in],%[i]), %[next]\n\t"                                     \
      "mov %[next], %c[later](%[line],%[i],8)\n\t"                        \
      "add $4, %[i]\n\t"                                                  \
      "jnz 1b\n\t"                                                        \
      WB_AVX2_LINE_MOVES(WB_MOVE_YMM_BACK)                                \
      : [next] "=&r"(next), [i] "+r"(i)                                   \
      : [held] "r"(held), [line] "r"(line + kLanes * steps),              \
        [later] "i"(kLine * kLanes * 4),                                  \
        [in] "r"(in + steps), [out] "r"(out + steps)                      \
      : "cc", "memory", WB_AVX2_LINE_CLOBBERS)
// clang-format on

template <bool kXorMinimum>
struct Avx2Line {
  using Reg = __m256i;
  static constexpr std::size_t kLanes = 8;
  static constexpr std::size_t kRegs = kAvx2LineCells / kLanes;
  // Long enough that the stores a load reads have left the store buffer,
  // which cannot hand one load the lanes of two stores.
  static constexpr std::size_t kLine = 32;
  static constexpr std::size_t kBlock = 512;
  static Reg Splat(std::int32_t x) { return _mm256_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Block(Reg* held, std::int32_t* line, const std::int32_t* in,
                    std::int32_t* out, std::size_t steps) {
    std::int32_t next;
    auto i = -4 * static_cast<std::intptr_t>(steps);
    if constexpr (kXorMinimum) {
      WB_AVX2_LINE_STREAM(WB_AVX2_LINE_XOR, WB_AVX2_LINE_MIN);
    } else {
      WB_AVX2_LINE_STREAM(WB_AVX2_LINE_MIN, WB_AVX2_LINE_MIN);
    }
  }
};

template <bool kXorMinimum>
struct Avx2 {
  using Reg = __m256i;
  static constexpr std::size_t kLanes = 8;
  static constexpr std::size_t kRegs = kAvx2Cells / kLanes;
  static Reg Splat(std::int32_t x) { return _mm256_set1_epi32(x); }
  static Reg Load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Stream(Reg* cell, Reg* flight, const std::int32_t* in,
                     std::int32_t* out, std::size_t steps) {
    const Reg turn = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    Reg leaving;
    if (steps == 0) return;  // the loop runs at least once
    auto i = -static_cast<std::intptr_t>(steps);
    if constexpr (kXorMinimum) {
      WB_AVX2_STREAM(WB_AVX2_XOR, WB_AVX2_MIN);
    } else {
      WB_AVX2_STREAM(WB_AVX2_MIN, WB_AVX2_MIN);
    }
  }
};

}  // namespace

void SweepAvx2(std::int32_t* values, std::size_t n, std::size_t passes,
               const SweepLink* link) {
  PipelinedSweep<Avx2<false>>(values, n, passes, link);
}

void SweepAvx2Xor(std::int32_t* values, std::size_t n, std::size_t passes,
                  const SweepLink* link) {
  PipelinedSweep<Avx2<true>>(values, n, passes, link);
}

void SweepAvx2Line(std::int32_t* values, std::size_t n, std::size_t passes,
                   const SweepLink* link) {
  PipelinedSweep<Avx2Line<false>>(values, n, passes, link);
}

void SweepAvx2LineXor(std::int32_t* values, std::size_t n, std::size_t passes,
                      const SweepLink* link) {
  PipelinedSweep<Avx2Line<true>>(values, n, passes, link);
}

}  // namespace wb::kernels
