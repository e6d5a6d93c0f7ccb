// The pipeline in plain scalar code, for any processor and compiler: the
// cells sit in general registers, and the processor overlaps the cells' work
// on successive values by itself.
#include "bubble_kernels.h"
#include "bubble_pipeline.h"

namespace wb::kernels {
namespace {

struct Scalar {
  using Reg = std::int32_t;
  static constexpr std::size_t kLanes = 1;
  static constexpr std::size_t kRegs = kScalarWidth;
  static Reg Splat(std::int32_t x) { return x; }
  static Reg Load(const std::int32_t* p) { return *p; }
  static Reg Min(Reg a, Reg b) { return b < a ? b : a; }
  static Reg Max(Reg a, Reg b) { return a < b ? b : a; }
  static Reg RotateUp(Reg a) { return a; }
  static void StoreLane0(std::int32_t* p, Reg a) { *p = a; }
  static Reg WithLane0(Reg, const std::int32_t* p) { return *p; }
};

}  // namespace

void SweepScalar(std::int32_t* values, std::size_t n, std::size_t passes) {
  PipelinedSweep<Scalar>(values, n, passes);
}

}  // namespace wb::kernels
