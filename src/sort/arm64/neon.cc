// The pipeline with NEON on ARM64: 4 lanes in each of 14 registers, 56
// passes a sweep. Fourteen cells and fourteen values in flight fill 28 of
// the 32 registers, leaving room for the rotation.
#include <arm_neon.h>

#include "sort/kernels.h"
#include "sort/pipeline.h"

namespace wb::kernels {
namespace {

struct Neon {
  using Reg = int32x4_t;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kRegs = kNeonCells / kLanes;
  static Reg Splat(std::int32_t x) { return vdupq_n_s32(x); }
  static Reg Load(const std::int32_t* p) { return vld1q_s32(p); }
  static Reg Exchange(std::size_t, Reg& cell, Reg x) {
    const Reg low = vminq_s32(x, cell);
    cell = vmaxq_s32(cell, x);
    return low;
  }
  // Lanes move down: lane 0 leaves straight to memory, and one ext shifts
  // the rest and takes the next value into lane 3.
  static Reg Wrap(Reg leaving, const std::int32_t* in, std::int32_t* out) {
    vst1q_lane_s32(out, leaving, 0);
    return vextq_s32(leaving, vdupq_n_s32(*in), 1);
  }
};

}  // namespace

void SweepNeon(std::int32_t* values, std::size_t n, std::size_t passes,
               const SweepLink* link) {
  PipelinedSweep<Neon>(values, n, passes, link);
}

}  // namespace wb::kernels
