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

Report ReportOf(const Answers& answers) {
  Report report;
  report.highest_leaf = answers.cpuid(0, 0)[0];
  if (report.highest_leaf < 1) return report;
  report.leaf1_ecx = answers.cpuid(1, 0)[2];
  if (report.highest_leaf >= 7) report.leaf7_ebx = answers.cpuid(7, 0)[1];
  if (report.leaf1_ecx & (1u << 27)) report.xcr0 = answers.xgetbv();
  return report;
}

#if defined(WB_X86_CPUID)
namespace {

std::array<std::uint32_t, 4> Cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  std::array<std::uint32_t, 4> r{};
  if (leaf == 0) {
    // 0 also where there is no cpuid at all (early 32-bit processors).
    r[0] = static_cast<std::uint32_t>(__get_cpuid_max(0, nullptr));
  } else {
    __cpuid_count(leaf, subleaf, r[0], r[1], r[2], r[3]);
  }
  return r;
}

std::uint64_t Xgetbv() {
  // Inline assembly because the intrinsic would need the whole file built
  // for XSAVE.
  std::uint32_t lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (std::uint64_t{hi} << 32) | lo;
}

Report Ask() { return ReportOf({.cpuid = Cpuid, .xgetbv = Xgetbv}); }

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
