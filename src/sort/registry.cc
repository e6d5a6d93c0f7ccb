/*
 * Keeps the compiled-in kernels in one constant table and answers every query by scanning it from
 * the top, so the order of its rows is what decides preference. The list queries hand out copies
 * of rows, while the lookup by name points into the table itself. Processor features are either
 * passed in or taken from cpu::ThisProcessor().
 */
#include "sort/registry.h"

#include <iterator>

namespace wb::kernels {
namespace {

// Every kernel this build has, the widest instruction sets first and the
// kernels of one set together; the portable ones need nothing and come
// last. Which exist is decided in CMakeLists.txt, which defines
// WB_KERNEL_<NAME> for each.
constexpr Kernel kKernels[] = {
#if defined(WB_KERNEL_AVX512)
    {"avx512", "avx512", &cpu::Features::avx512, Width(kAvx512Cells), SweepAvx512},
    {"avx512-ternlog", "avx512", &cpu::Features::avx512, Width(kAvx512Cells),
     SweepAvx512Ternary},
#endif
#if defined(WB_KERNEL_AVX2)
    {"avx2", "avx2", &cpu::Features::avx2, Width(kAvx2Cells), SweepAvx2},
    {"avx2-xor", "avx2", &cpu::Features::avx2, Width(kAvx2Cells), SweepAvx2Xor},
    {"avx2-line", "avx2", &cpu::Features::avx2, Width(kAvx2LineCells), SweepAvx2Line},
    {"avx2-line-xor", "avx2", &cpu::Features::avx2, Width(kAvx2LineCells),
     SweepAvx2LineXor},
#endif
#if defined(WB_KERNEL_SSE41)
    {"sse41", "sse41", &cpu::Features::sse41, Width(kSse41Cells), SweepSse41},
    {"sse41-line", "sse41", &cpu::Features::sse41, Width(kSse41LineCells),
     SweepSse41Line},
#endif
#if defined(WB_KERNEL_NEON)
    {"neon", "neon", nullptr, Width(kNeonCells), SweepNeon},
#endif
#if defined(WB_KERNEL_SIMD128)
    {"simd128", "simd128", nullptr, Width(kSimd128Cells), SweepSimd128},
    {"simd128-wide", "simd128", nullptr, Width(kSimd128WideCells), SweepSimd128Wide},
    {"simd128-chain", "simd128", nullptr, Width(kSimd128ChainCells),
     SweepSimd128Chain},
    {"simd128-pairs", "simd128", nullptr, Width(kSimd128PairsCells),
     SweepSimd128Pairs},
#endif
    {"portable", "portable", nullptr, Width(kPortableCells), SweepPortable},
    {"plain", "plain", nullptr, 1, SweepPlain},
};

bool Runs(const Kernel& kernel, const cpu::Features& features) {
  // The null test must come first: reading a feature through a null member pointer is undefined.
  return kernel.needs == nullptr || features.*kernel.needs;
}

}  // namespace

std::vector<Kernel> Built() {
  return {std::begin(kKernels), std::end(kKernels)};
}

std::vector<Kernel> Runnable(const cpu::Features& features) {
  std::vector<Kernel> runnable;
  for (const Kernel& kernel : kKernels) {
    if (Runs(kernel, features)) runnable.push_back(kernel);
  }
  return runnable;
}

std::vector<Kernel> Runnable() { return Runnable(cpu::ThisProcessor()); }

std::vector<Kernel> Entrants(const cpu::Features& features) {
  // Never null after the loop, since the portable row is compiled in unconditionally and needs no
  // feature.
  const Kernel* first = nullptr;
  for (const Kernel& kernel : kKernels) {
    if (Runs(kernel, features)) {
      first = &kernel;
      break;
    }
  }
  std::vector<Kernel> entrants;
  for (const Kernel& kernel : kKernels) {
    // Features are not checked again here, so rows that share an instruction set must share the
    // same needs. With AVX2 but no AVX-512, the first match is "avx2" and its four rows are
    // returned; "portable" and "plain" stay out.
    if (kernel.instruction_set == first->instruction_set) {
      entrants.push_back(kernel);
    }
  }
  return entrants;
}

const Kernel* Find(std::string_view name) {
  for (const Kernel& kernel : kKernels) {
    if (kernel.name == name) {
      // The pointer stays valid for the whole run, as the table is static. Names must be unique,
      // because the first match decides even when it cannot run.
      return Runs(kernel, cpu::ThisProcessor()) ? &kernel : nullptr;
    }
  }
  return nullptr;
}

}  // namespace wb::kernels
