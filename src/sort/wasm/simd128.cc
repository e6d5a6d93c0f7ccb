// The pipeline with WebAssembly's SIMD128 (wasm_simd128.h): i32x4.min_s and
// max_s for the cells, one shuffle a step that moves the values over a lane
// and takes the next one in. This file alone is compiled with -msimd128.
//
// WebAssembly has as many locals as it asks for; the engine's compiler maps
// them to the processor's registers, 16 vector registers on x86-64 (one of
// which V8 keeps for itself) and 32 on ARM64. The cells and the values in
// flight take two registers a register of cells, the value leaving the
// chain and the next one coming in two more, and the engine's allocator
// needs some room besides: V8 on x86-64 spills with 6 registers of cells
// and runs 5 at 1.5 times the speed. So the variants differ in how many
// they keep, and the fastest here is found by trial (bubble.cc).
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

}  // namespace

void SweepSimd128(std::int32_t* values, std::size_t n, std::size_t passes,
                  const SweepLink* link) {
  PipelinedSweep<Simd128<kSimd128Width>>(values, n, passes, link);
}

void SweepSimd128Wide(std::int32_t* values, std::size_t n, std::size_t passes,
                      const SweepLink* link) {
  PipelinedSweep<Simd128<kSimd128WideWidth>>(values, n, passes, link);
}

}  // namespace wb::kernels
