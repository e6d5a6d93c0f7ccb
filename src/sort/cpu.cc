#include "cpu.h"

#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

#include <cstdint>
#define WB_X86_CPUID 1
#endif

namespace wb::cpu {

#if defined(WB_X86_CPUID)
namespace {

struct Features {
  bool sse41 = false;
  bool avx2 = false;
  bool avx512 = false;
};

Features Detect() {
  Features f;
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  // SSE state is saved by every operating system that runs these programs.
  f.sse41 = (ecx & (1u << 9)) && (ecx & (1u << 19));
  const bool osxsave = ecx & (1u << 27);
  const bool avx = ecx & (1u << 28);
  if (!osxsave || !avx) return f;
  // XCR0: which register states the operating system saves. Inline assembly
  // because the intrinsic would need the whole file built for XSAVE.
  std::uint32_t xcr0_lo, xcr0_hi;
  __asm__("xgetbv" : "=a"(xcr0_lo), "=d"(xcr0_hi) : "c"(0));
  const bool os_ymm = (xcr0_lo & 0x06) == 0x06;  // SSE and AVX state
  const bool os_zmm = (xcr0_lo & 0xe6) == 0xe6;  // and opmask, upper ZMM
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return f;
  f.avx2 = os_ymm && (ebx & (1u << 5));
  f.avx512 = os_zmm && (ebx & (1u << 16));
  return f;
}

const Features& Cached() {
  static const Features features = Detect();
  return features;
}

}  // namespace

bool HasSse41() { return Cached().sse41; }
bool HasAvx2() { return Cached().avx2; }
bool HasAvx512() { return Cached().avx512; }
#else
bool HasSse41() { return false; }
bool HasAvx2() { return false; }
bool HasAvx512() { return false; }
#endif

}  // namespace wb::cpu
