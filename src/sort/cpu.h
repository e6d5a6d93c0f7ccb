// What the processor and the operating system let the program run.
#ifndef WB_SORT_CPU_H_
#define WB_SORT_CPU_H_

#include <array>
#include <cstdint>
#include <functional>

namespace wb::cpu {

// What an x86 processor and its operating system answer, as far as the
// kernels need it.
struct Report {
  std::uint32_t highest_leaf = 0;  // cpuid leaf 0's eax
  std::uint32_t leaf1_ecx = 0;
  // Leaf 7, subleaf 0, as the processor answers it: one whose highest leaf
  // is below 7 answers with another leaf's values.
  std::uint32_t leaf7_ebx = 0;
  // The register states the operating system saves on a task switch
  // (xgetbv 0); only to be read where leaf 1 says OSXSAVE.
  std::uint64_t xcr0 = 0;
};

// Each needs both the instructions and the operating system's saving of
// the registers they use.
struct Features {
  bool sse41 = false;  // and SSSE3, which every such processor has
  bool avx2 = false;
  bool avx512 = false;  // AVX-512F
};

Features FeaturesOf(const Report& report);

// How a processor answers: cpuid for a leaf and subleaf (eax, ebx, ecx,
// edx), and xgetbv 0, which only a processor whose leaf 1 says OSXSAVE runs.
struct Answers {
  std::function<std::array<std::uint32_t, 4>(std::uint32_t leaf,
                                             std::uint32_t subleaf)>
      cpuid;
  std::function<std::uint64_t()> xgetbv;
};

// The report, from what it asks of a processor that answers so. Apart, so
// that what is asked, and when, can be tried for other processors than this
// one.
Report ReportOf(const Answers& answers);

// This processor's, asked once. None on other processors than x86.
const Features& ThisProcessor();

}  // namespace wb::cpu

#endif  // WB_SORT_CPU_H_
