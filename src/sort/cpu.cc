#include "sort/cpu.h"

#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define WB_X86_CPUID 1
#endif

namespace wb::cpu {

Features FeaturesOf(const Report& report) {
  Features f;
  const std::uint32_t ecx = report.leaf1_ecx;
  // SSE state is saved by every operating system that runs these programs.
  f.sse41 = (ecx & (1u << 9)) && (ecx & (1u << 19));
  const bool osxsave = ecx & (1u << 27);
  const bool avx = ecx & (1u << 28);
  if (!osxsave || !avx || report.highest_leaf < 7) return f;
  const bool os_ymm = (report.xcr0 & 0x06) == 0x06;  // SSE and AVX state
  const bool os_zmm = (report.xcr0 & 0xe6) == 0xe6;  // opmask, upper ZMM too
  f.avx2 = os_ymm && (report.leaf7_ebx & (1u << 5));
  f.avx512 = os_zmm && (report.leaf7_ebx & (1u << 16));
  return f;
}

#if defined(WB_X86_CPUID)
namespace {

Report Ask() {
  Report report;
  unsigned eax, ebx, ecx, edx;
  // 0 also where there is no cpuid at all (early 32-bit processors).
  report.highest_leaf = static_cast<std::uint32_t>(__get_cpuid_max(0, nullptr));
  if (report.highest_leaf < 1) return report;
  __cpuid(1, eax, ebx, ecx, edx);
  report.leaf1_ecx = ecx;
  if (report.highest_leaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    report.leaf7_ebx = ebx;
  }
  if (report.leaf1_ecx & (1u << 27)) {
    // Inline assembly because the intrinsic would need the whole file built
    // for XSAVE.
    std::uint32_t lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    report.xcr0 = (std::uint64_t{hi} << 32) | lo;
  }
  return report;
}

}  // namespace
#endif

const Features& ThisProcessor() {
#if defined(WB_X86_CPUID)
  static const Features features = FeaturesOf(Ask());
#else
  static const Features features;
#endif
  return features;
}

}  // namespace wb::cpu
