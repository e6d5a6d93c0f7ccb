// The pipeline with WebAssembly's SIMD128 (wasm_simd128.h): i32x4.min_s and
// max_s for the cells, and either one shuffle a step that moves the values
// over a lane and takes the next one in, or a delay line in memory
// (pipeline.h). This file alone is compiled with -msimd128.
//
// WebAssembly has as many locals as it asks for; the engine's compiler maps
// them to the processor's registers, 16 vector registers on x86-64 (one of
// which V8 keeps for itself) and 32 on ARM64. With the shuffle, the cells
// and the values in flight take two registers a register of cells, the
// value leaving the chain and the next one coming in two more, and the
// engine's allocator needs some room besides: V8 on x86-64 spills with 6
// registers of cells and runs 5 at 1.5 times the speed. So its kernels
// differ in how many they keep and in how the values go round, and the
// fastest here is found by trial (race.cc): engines differ as much as
// processors do.
#include <wasm_simd128.h>

#include <cstdint>

#include "sort/kernels.h"
#include "sort/pipeline.h"

namespace wb::kernels {
namespace {

template <std::size_t kWidth>
struct Simd128 {
  using Reg = v128_t;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kWidth / kLanes;
  static Reg Splat(std::int32_t x) { return wasm_i32x4_splat(x); }
  static Reg Load(const std::int32_t* p) { return wasm_v128_load(p); }
  static Reg Exchange(std::size_t, Reg& cell, Reg x) {
    const Reg low = wasm_i32x4_min(cell, x);
    cell = wasm_i32x4_max(cell, x);
    return low;
  }
  // Lanes move down: lane 0 leaves straight to memory, and the next value
  // comes into lane 3, in one shuffle that engines make a byte alignment.
  static Reg Wrap(Reg leaving, const std::int32_t* in, std::int32_t* out) {
    wasm_v128_store32_lane(out, leaving, 0);
    return wasm_i32x4_shuffle(leaving, wasm_v128_load32_splat(in), 1, 2, 3, 4);
  }
};

// The same cells with a delay line: each step loads the first register's
// values from the line, stores the leaving register whole kLine steps on,
// its lane 0 to the table, and the next table value over that lane, where
// the load kLine - 1 steps later ends. Two steps a loop, on pointers that
// move, so that the engine's code addresses each with a constant offset.
//
// The registers go in groups of kGroup. Within a group a value goes through
// every register in the same step, each register's minimum straight on to
// the next; between groups it waits a step in flight. A chain needs no
// register for its values in flight, so more registers of cells fit, and
// it costs nothing in latency: register v of a step needs only what
// register v did a step earlier and what register v - 1 did now, so the
// steps overlap as a wavefront. But a long chain leaves the processor
// fewer exchanges ready at once than independent registers do (on Zen 5 a
// chain runs at about 85% of the min/max ceiling), so short chains with a
// value in flight between them go fastest where the registers suffice.
//
// The engines differ in what they make of the order. V8's TurboFan (Node
// 20) schedules each step's chain of minima first and the maxima after,
// so that every register's minimum is live at once: 7 registers is the
// most that fits in the 15 it gives. Turboshaft (Chromium) keeps the order
// it is given, and kPinned keeps each register's min and max together in
// the WebAssembly: an empty asm statement that takes both and gives them
// back is a point LLVM may not move either across.
template <std::size_t kWidth, std::size_t kGroup, bool kPinned>
struct Simd128Line {
  using Reg = v128_t;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kWidth / kLanes;
  static_assert(kRegs % kGroup == 0);
  static constexpr std::size_t kGroups = kRegs / kGroup;
  static constexpr std::size_t kFlights = kGroups - 1;
  static constexpr std::size_t kLine = 32;
  static constexpr std::size_t kBlock = 512;
  static Reg Splat(std::int32_t x) { return wasm_i32x4_splat(x); }
  static Reg Load(const std::int32_t* p) { return wasm_v128_load(p); }
  // flight[g]: the values about to enter group g, g >= 1. The last group
  // goes first, so that each group's values in flight are read before the
  // group before it writes the next ones.
  static void Step(Reg* cell, Reg* flight, std::int32_t* at,
                   const std::int32_t* in, std::int32_t* out) {
    Reg leaving;
    for (std::size_t g = kGroups; g-- > 0;) {
      Reg x = g == 0 ? wasm_v128_load(at + 1) : flight[g];
      for (std::size_t v = g * kGroup; v < (g + 1) * kGroup; ++v) {
        Reg low = wasm_i32x4_min(cell[v], x);
        cell[v] = wasm_i32x4_max(cell[v], x);
        if constexpr (kPinned) __asm__("" : "+r"(cell[v]), "+r"(low));
        x = low;
      }
      if (g == kGroups - 1) {
        leaving = x;
      } else {
        flight[g + 1] = x;
      }
    }
    wasm_v128_store(at + kLanes * kLine, leaving);
    wasm_v128_store32_lane(out, leaving, 0);
    at[kLanes * kLine] = *in;
  }
  // One block (pipeline.h's StreamLine): the cells and then the values in
  // flight from `held` and back.
  static void Block(Reg* held, std::int32_t* line, const std::int32_t* in,
                    std::int32_t* out, std::size_t steps) {
    Reg c[kRegs];
    Reg f[kGroups];  // f[0] unused: the first group reads the line
    for (std::size_t v = 0; v < kRegs; ++v) c[v] = held[v];
    for (std::size_t g = 1; g < kGroups; ++g) f[g] = held[kRegs + g];
    const std::int32_t* const end = in + steps;
    std::int32_t* at = line;
    for (; end - in >= 2; at += 2 * kLanes, in += 2, out += 2) {
      Step(c, f, at, in, out);
      Step(c, f, at + kLanes, in + 1, out + 1);
    }
    if (in != end) Step(c, f, at, in, out);
    for (std::size_t v = 0; v < kRegs; ++v) held[v] = c[v];
    for (std::size_t g = 1; g < kGroups; ++g) held[kRegs + g] = f[g];
  }
};

}  // namespace

void SweepSimd128(std::int32_t* values, std::size_t n, std::size_t passes,
                  const SweepLink* link) {
  PipelinedSweep<Simd128<kSimd128Cells>>(values, n, passes, link);
}

void SweepSimd128Wide(std::int32_t* values, std::size_t n, std::size_t passes,
                      const SweepLink* link) {
  PipelinedSweep<Simd128<kSimd128WideCells>>(values, n, passes, link);
}

void SweepSimd128Chain(std::int32_t* values, std::size_t n, std::size_t passes,
                       const SweepLink* link) {
  PipelinedSweep<
      Simd128Line<kSimd128ChainCells, kSimd128ChainCells / 4, false>>(
      values, n, passes, link);
}

void SweepSimd128Pairs(std::int32_t* values, std::size_t n, std::size_t passes,
                       const SweepLink* link) {
  PipelinedSweep<Simd128Line<kSimd128PairsCells, 2, true>>(values, n, passes,
                                                           link);
}

}  // namespace wb::kernels
