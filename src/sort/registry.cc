/*
 * Keeps one constant table of sweep kernels and answers each query by walking it from the top. The
 * order of the rows therefore decides the outcome: the first row a processor can run picks the
 * instruction set that gets raced. Lookups hand out pointers into the table, which stay good for
 * the whole program, while the listings for callers outside copy just name and width.
 */
#include "sort/registry.h"

#include "sort/bubble.h"

namespace wb {
namespace kernels {
namespace {

// Every kernel this build has, the widest instruction sets first and the
// variants of one set together; the portable ones need nothing and come
// last. Which exist is decided in CMakeLists.txt, which defines
// WB_KERNEL_<NAME> for each.
constexpr Kernel kKernels[] = {
#if defined(WB_KERNEL_AVX512)
    {"avx512", "avx512", &cpu::Features::avx512, kAvx512Width, SweepAvx512},
    {"avx512-ternlog", "avx512", &cpu::Features::avx512, kAvx512Width,
     SweepAvx512Ternary},
#endif
#if defined(WB_KERNEL_AVX2)
    {"avx2", "avx2", &cpu::Features::avx2, kAvx2Width, SweepAvx2},
    {"avx2-xor", "avx2", &cpu::Features::avx2, kAvx2Width, SweepAvx2Xor},
    {"avx2-line", "avx2", &cpu::Features::avx2, kAvx2LineWidth, SweepAvx2Line},
    {"avx2-line-xor", "avx2", &cpu::Features::avx2, kAvx2LineWidth,
     SweepAvx2LineXor},
#endif
#if defined(WB_KERNEL_SSE41)
    {"sse41", "sse41", &cpu::Features::sse41, kSse41Width, SweepSse41},
    {"sse41-line", "sse41", &cpu::Features::sse41, kSse41LineWidth,
     SweepSse41Line},
#endif
#if defined(WB_KERNEL_NEON)
    {"neon", "neon", nullptr, kNeonWidth, SweepNeon},
#endif
#if defined(WB_KERNEL_SIMD128)
    {"simd128", "simd128", nullptr, kSimd128Width, SweepSimd128},
    {"simd128-wide", "simd128", nullptr, kSimd128WideWidth, SweepSimd128Wide},
    {"simd128-chain", "simd128", nullptr, kSimd128ChainWidth,
     SweepSimd128Chain},
    {"simd128-pairs", "simd128", nullptr, kSimd128PairsWidth,
     SweepSimd128Pairs},
#endif
    {"portable", "portable", nullptr, kPortableWidth, SweepPortable},
    {"plain", "plain", nullptr, 1, SweepPlain},
};

// The null test must come first, since reading a feature through a null member pointer is
// undefined.
bool Runs(const Kernel& kernel, const cpu::Features& features) {
  return kernel.needs == nullptr || features.*kernel.needs;
}

}  // namespace

std::vector<const Kernel*> Entrants(const cpu::Features& features) {
  // Never null after the loop, as the portable row needs no feature.
  const Kernel* first = nullptr;
  for (const Kernel& kernel : kKernels) {
    if (Runs(kernel, features)) {
      first = &kernel;
      break;
    }
  }
  std::vector<const Kernel*> variants;
  for (const Kernel& kernel : kKernels) {
    // Features are not tested again, because rows that share an instruction set also share their
    // `needs`. With avx2 but not avx512, the avx2 rows built are returned; with no feature set and
    // only x86 kernels built, just "portable" is, and "plain" stays out as a set of its own.
    if (kernel.instructions == first->instructions) {
      variants.push_back(&kernel);
    }
  }
  return variants;
}

const Kernel* Find(std::string_view name) {
  for (const Kernel& kernel : kKernels) {
    if (kernel.name == name) {
      // Names are unique in the table, so a match this processor cannot run ends the search.
      return Runs(kernel, cpu::ThisProcessor()) ? &kernel : nullptr;
    }
  }
  return nullptr;
}

}  // namespace kernels

std::vector<BubbleKernel> BuiltBubbleKernels() {
  std::vector<BubbleKernel> built;
  // No feature test here: kernels this processor cannot run are listed too.
  for (const kernels::Kernel& kernel : kernels::kKernels) {
    built.push_back({kernel.name, kernel.width});
  }
  return built;
}

std::vector<BubbleKernel> BubbleKernelsFor(const cpu::Features& features) {
  std::vector<BubbleKernel> usable;
  for (const kernels::Kernel& kernel : kernels::kKernels) {
    if (kernels::Runs(kernel, features))
      usable.push_back({kernel.name, kernel.width});
  }
  return usable;
}

std::vector<BubbleKernel> BubbleKernels() {
  return BubbleKernelsFor(cpu::ThisProcessor());
}

std::vector<BubbleKernel> RacedBubbleKernels(const cpu::Features& features) {
  std::vector<BubbleKernel> raced;
  for (const kernels::Kernel* kernel : kernels::Entrants(features)) {
    raced.push_back({kernel->name, kernel->width});
  }
  return raced;
}

}  // namespace wb
