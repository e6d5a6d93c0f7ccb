// The sweeps of the bubble sort's kernels, for the registry (registry.cc).
// Each runs `passes` bubble passes (1 to its width) over values[0..n) in one
// streaming sweep of the table.
#ifndef WB_SORT_KERNELS_H_
#define WB_SORT_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "sort/hand_over.h"

namespace wb::kernels {

// Each sweep takes a link, or nullptr when it runs alone.
using Sweep = void (*)(std::int32_t* values, std::size_t n, std::size_t passes,
                       const SweepLink* link);

// The kernels, each in its own file: which ones a build has is decided in
// CMakeLists.txt alone, by processor and compiler, and the registry in
// registry.cc lists those it was given. A kernel's cells are the passes its
// registers hold: lanes times registers, as many as fit beside the values in
// flight. A sweep runs kFusedSweeps times as many passes, as that many
// sweeps of the cells that take turns on one thread (pipeline.h): each
// reads what the one before it has just written, still in this core's
// cache, so that on many threads the table crosses between cores once for
// all of them. Its width is those passes.
inline constexpr std::size_t kFusedSweeps = 2;
// The steps each of those takes in its turn: few enough that what it wrote
// is still in this core's cache when the next reads it.
inline constexpr std::size_t kFusedTurn = 4096;
constexpr std::size_t Width(std::size_t cells) { return cells * kFusedSweeps; }

// The passes one at a time, as the sort is written down (portable/plain.cc).
void SweepPlain(std::int32_t* values, std::size_t n, std::size_t passes,
                const SweepLink* link);

// Any processor (portable/).
inline constexpr std::size_t kPortableCells = 24;
void SweepPortable(std::int32_t* values, std::size_t n, std::size_t passes,
                   const SweepLink* link);

// x86 (x86/): 16 vector registers in 64-bit mode, 8 in 32-bit mode.
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::size_t kX86CellRegisters = 6;
#else
inline constexpr std::size_t kX86CellRegisters = 3;
#endif
inline constexpr std::size_t kAvx512Cells = 16 * 12;  // of 32 registers
void SweepAvx512(std::int32_t* values, std::size_t n, std::size_t passes,
                 const SweepLink* link);
void SweepAvx512Ternary(std::int32_t* values, std::size_t n, std::size_t passes,
                        const SweepLink* link);
inline constexpr std::size_t kAvx2Cells = 8 * kX86CellRegisters;
void SweepAvx2(std::int32_t* values, std::size_t n, std::size_t passes,
               const SweepLink* link);
void SweepAvx2Xor(std::int32_t* values, std::size_t n, std::size_t passes,
                  const SweepLink* link);
// With a delay line instead of a rotation (pipeline.h), one more register
// of cells fits.
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::size_t kX86LineRegisters = 7;
#else
inline constexpr std::size_t kX86LineRegisters = 3;
#endif
inline constexpr std::size_t kAvx2LineCells = 8 * kX86LineRegisters;
void SweepAvx2Line(std::int32_t* values, std::size_t n, std::size_t passes,
                   const SweepLink* link);
void SweepAvx2LineXor(std::int32_t* values, std::size_t n, std::size_t passes,
                      const SweepLink* link);
inline constexpr std::size_t kSse41Cells = 4 * kX86CellRegisters;
void SweepSse41(std::int32_t* values, std::size_t n, std::size_t passes,
                const SweepLink* link);
inline constexpr std::size_t kSse41LineCells = 4 * kX86LineRegisters;
void SweepSse41Line(std::int32_t* values, std::size_t n, std::size_t passes,
                    const SweepLink* link);

// ARM64 (arm64/): 32 vector registers.
inline constexpr std::size_t kNeonCells = 4 * 14;
void SweepNeon(std::int32_t* values, std::size_t n, std::size_t passes,
               const SweepLink* link);

// WebAssembly (wasm/): the engine maps locals to the processor's vector
// registers, 15 of them on x86-64 under V8 and 32 on ARM64. V8 keeps 5
// registers of cells in registers on x86-64, and spills some of 6; the wide
// kernel, 7, is for engines with more registers. The race decides.
inline constexpr std::size_t kSimd128Cells = 4 * 5;
void SweepSimd128(std::int32_t* values, std::size_t n, std::size_t passes,
                  const SweepLink* link);
inline constexpr std::size_t kSimd128WideCells = 4 * 7;
void SweepSimd128Wide(std::int32_t* values, std::size_t n, std::size_t passes,
                      const SweepLink* link);
// With a delay line in memory in place of the shuffle (pipeline.h): all 7
// registers chained within a step, as V8's TurboFan (Node) orders them
// best, and 8 chained in pairs, kept in order for Chromium's Turboshaft.
inline constexpr std::size_t kSimd128ChainCells = 4 * 7;
void SweepSimd128Chain(std::int32_t* values, std::size_t n, std::size_t passes,
                       const SweepLink* link);
inline constexpr std::size_t kSimd128PairsCells = 4 * 8;
void SweepSimd128Pairs(std::int32_t* values, std::size_t n, std::size_t passes,
                       const SweepLink* link);

}  // namespace wb::kernels

#endif  // WB_SORT_KERNELS_H_
