// The pipeline with WebAssembly's SIMD128 (wasm_simd128.h): i32x4.min_s and
// max_s for the cells, and either one shuffle a step that moves the values
// over a lane and takes the next one in, or a delay line in memory
// (pipeline.h). This file alone is compiled with -msimd128.
//
// WebAssembly has as many locals as it asks for; the engine's compiler maps
// them to the processor's registers, 16 vector registers on x86-64 (one of
// which V8 keeps for itself) and 32 on ARM64. The cells and the values in
// flight take two registers a register of cells, the value leaving the
// chain and the next one coming in two more, and the engine's allocator
// needs some room besides: V8 on x86-64 spills with 6 registers of cells
// and runs 5 at 1.5 times the speed. So the variants differ in how many
// they keep, and the fastest here is found by trial (bubble.cc).
//
// V8 (TurboFan) adds to each step register copies where a loop's values
// come round, a stack check, and address arithmetic, and these, more than
// the min/max, bound the step on a wide core. The delay line trades the
// shuffle and the broadcast for a load and two stores, which leave the
// vector pipes to min and max, and the chain of values no longer runs
// round through every register in a step or two.
#include <wasm_simd128.h>

#include <cstdint>

#include "kernels.h"
#include "pipeline.h"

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
template <std::size_t kWidth>
struct Simd128Line {
  using Reg = v128_t;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kWidth / kLanes;
  static constexpr std::size_t kLine = 32;
  static constexpr std::size_t kBlock = 512;
  static Reg Splat(std::int32_t x) { return wasm_i32x4_splat(x); }
  static Reg Load(const std::int32_t* p) { return wasm_v128_load(p); }
  static void Step(Reg* cell, Reg* flight, std::int32_t* at,
                   const std::int32_t* in, std::int32_t* out) {
    flight[0] = wasm_v128_load(at + 1);
    const Reg leaving = wasm_i32x4_min(cell[kRegs - 1], flight[kRegs - 1]);
    cell[kRegs - 1] = wasm_i32x4_max(cell[kRegs - 1], flight[kRegs - 1]);
    for (std::size_t v = kRegs - 1; v-- > 0;) {
      flight[v + 1] = wasm_i32x4_min(cell[v], flight[v]);
      cell[v] = wasm_i32x4_max(cell[v], flight[v]);
    }
    wasm_v128_store(at + kLanes * kLine, leaving);
    wasm_v128_store32_lane(out, leaving, 0);
    at[kLanes * kLine] = *in;
  }
  // One block (pipeline.h's StreamLine): the cells and then the values in
  // flight from `held` and back. flight[0] is loaded every step: what it
  // holds between blocks is never read.
  static void Block(Reg* held, std::int32_t* line, const std::int32_t* in,
                    std::int32_t* out, std::size_t steps) {
    Reg c[kRegs];
    Reg f[kRegs];
    for (std::size_t v = 0; v < kRegs; ++v) {
      c[v] = held[v];
      f[v] = held[kRegs + v];
    }
    const std::int32_t* const end = in + steps;
    std::int32_t* at = line;
    for (; end - in >= 2; at += 2 * kLanes, in += 2, out += 2) {
      Step(c, f, at, in, out);
      Step(c, f, at + kLanes, in + 1, out + 1);
    }
    if (in != end) Step(c, f, at, in, out);
    for (std::size_t v = 0; v < kRegs; ++v) {
      held[v] = c[v];
      held[kRegs + v] = f[v];
    }
  }
};

}  // namespace

void SweepSimd128(std::int32_t* values, std::size_t n, std::size_t passes,
                  const SweepLink* link) {
  PipelinedSweep<Simd128<kSimd128Width>>(values, n, passes, link);
}

void SweepSimd128Wide(std::int32_t* values, std::size_t n, std::size_t passes,
                      const SweepLink* link) {
  PipelinedSweep<Simd128<kSimd128WideWidth>>(values, n, passes, link);
}

void SweepSimd128Line(std::int32_t* values, std::size_t n, std::size_t passes,
                      const SweepLink* link) {
  PipelinedSweep<Simd128Line<kSimd128LineWidth>>(values, n, passes, link);
}

}  // namespace wb::kernels
