// The kernels the program would choose on other processors than this one.
#include "sort/cpu.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sort/registry.h"

namespace wb {
namespace {

// The kernels chosen for processors other than this one, from what they
// and their operating systems answer: one that runs an instruction the
// processor lacks, or whose registers the system does not save, would stop
// there. The values follow what these processors answer.
TEST(Cpu, ChoosesByWhatTheProcessorAndSystemReport) {
#if !defined(__x86_64__) && !defined(__i386__)
  GTEST_SKIP() << "the choice by cpuid is x86's";
#else
  struct Processor {
    const char* name;
    cpu::Report report;
    std::vector<std::string_view> raced;     // by a 64-bit build
    std::vector<std::string_view> raced_32;  // by a 32-bit one: no AVX-512
  };
  const std::vector<std::string_view> avx512 = {"avx512", "avx512-ternlog"};
  const std::vector<std::string_view> avx2 = {"avx2", "avx2-xor", "avx2-line",
                                              "avx2-line-xor"};
  const std::vector<std::string_view> sse41 = {"sse41", "sse41-line"};
  const std::vector<std::string_view> portable = {"portable"};
  const Processor processors[] = {
      // Its highest leaf is 5, and it answers leaf 7 with leaf 5's values.
      {"Intel Pentium 4 (Prescott)",
       {5, 0x0000441d, 0x00000040, 0},
       portable,
       portable},
      {"Intel Core 2 Duo E8400 (Penryn): SSE4.1, no AVX",
       {13, 0x0008e3fd, 0, 0},
       sse41,
       sse41},
      {"Intel Core i7-2600 (Sandy Bridge): AVX, no AVX2",
       {13, 0x1fbae3ff, 0, 0x7},
       sse41,
       sse41},
      {"Intel Core i7-4770 under a system without XSAVE",
       {13, 0x77fafbbf, 0x000027ab, 0},
       sse41,
       sse41},
      {"Intel Core i7-4770 under a system saving no AVX state",
       {13, 0x7ffafbbf, 0x000027ab, 0x3},
       sse41,
       sse41},
      {"AMD Ryzen 9 5950X (Zen 3)",
       {16, 0x7ed8320b, 0x219c97a9, 0x207},
       avx2,
       avx2},
      {"Intel Core i7-12700K (Alder Lake)",
       {32, 0x7ffafbff, 0x239ca7eb, 0x207},
       avx2,
       avx2},
      {"Intel Xeon (Sapphire Rapids) under a system saving no AVX-512 state",
       {32, 0x7ffefbff, 0xf3bfbffb, 0x7},
       avx2,
       avx2},
      {"Intel Xeon (Sapphire Rapids)",
       {32, 0x7ffefbff, 0xf3bfbffb, 0x602e7},
       avx512,
       avx2},
      {"AMD EPYC (Zen 4)", {16, 0x7ef8320b, 0xf1bf97a9, 0x2e7}, avx512, avx2},
      // Neighbouring features told apart: a slip of one bit would give these
      // a kernel they cannot run.
      {"Intel Core i7-980X (Westmere): SSE4.2, no AVX",
       {11, 0x029ee3ff, 0, 0},
       sse41,
       sse41},
      {"AMD FX-8350 (Piledriver): AVX and BMI1, no AVX2",
       {13, 0x3e98320b, 0x00000008, 0x7},
       sse41,
       sse41},
      // A hypervisor that hides AVX in leaf 1 but leaves AVX2 in leaf 7 and
      // the system's AVX state: OSXSAVE alone must not let AVX2 through.
      {"Intel Core i7-4770 under a hypervisor that hides AVX",
       {13, 0x6ffafbbf, 0x000027ab, 0x7},
       sse41,
       sse41},
      // AVX-512F without AVX-512DQ, the bit beside it: all the kernels
      // need.
      {"Intel Xeon Phi 7210 (Knights Landing): AVX-512F, CD, ER, PF, no DQ",
       {13, 0x7ff8f3bf, 0x1c0d23ab, 0xe7},
       avx512,
       avx2},
      // A highest leaf cut down, as a hypervisor may: exactly at leaf 7,
      // which tells AVX2 and AVX-512, and one below it, where leaf 7's
      // answer is another leaf's.
      {"Intel Core i7-4770 with leaf 7 the highest",
       {7, 0x7ffafbbf, 0x000027ab, 0x7},
       avx2,
       avx2},
      {"Intel Xeon (Sapphire Rapids) with leaf 7 the highest",
       {7, 0x7ffefbff, 0xf3bfbffb, 0x602e7},
       avx512,
       avx2},
      {"Intel Core i7-4770 with leaf 6 the highest",
       {6, 0x7ffafbbf, 0x000027ab, 0x7},
       sse41,
       sse41},
  };
  const std::vector<kernels::Kernel> built = kernels::Built();
  for (const Processor& processor : processors) {
    SCOPED_TRACE(processor.name);
    const cpu::Features features = cpu::FeaturesOf(processor.report);
    std::vector<std::string_view> raced;
    for (const kernels::Kernel& kernel : kernels::Entrants(features)) {
      raced.push_back(kernel.name);
    }
#if defined(__x86_64__)
    EXPECT_EQ(raced, processor.raced);
#else
    EXPECT_EQ(raced, processor.raced_32);
#endif
    // It may run the raced kernels and every narrower one built, no other.
    std::vector<std::string_view> runnable, narrower;
    for (const kernels::Kernel& kernel : kernels::Runnable(features)) {
      runnable.push_back(kernel.name);
    }
    for (const kernels::Kernel& kernel : built) {
      if (!narrower.empty() || (!raced.empty() && kernel.name == raced[0])) {
        narrower.push_back(kernel.name);
      }
    }
    EXPECT_EQ(runnable, narrower);
  }
#endif
}

// What is asked of a processor, and when: leaf 7's subleaf 0 only where
// leaf 7 is there, at the highest leaf too, and xgetbv only where leaf 1
// says OSXSAVE (elsewhere it stops the program). Each processor answers its
// leaves as below, and any other leaf or subleaf with all bits set, as one
// whose highest leaf is below it answers with another leaf's values.
TEST(Cpu, AsksLeafSevenWhereItIsThereAndXgetbvWhereTheSystemSaysSo) {
  constexpr std::uint32_t kLeaf7 = (1u << 5) | (1u << 16);  // AVX2, AVX-512F
  const struct {
    const char* name;
    std::uint32_t highest_leaf;
    std::uint32_t leaf1_ecx;
    cpu::Report report;
  } processors[] = {
      {"no cpuid", 0, 0, {0, 0, 0, 0}},
      {"leaf 6 the highest", 6, 0x1c000000, {6, 0x1c000000, 0, 0xe7}},
      {"leaf 7 the highest", 7, 0x1c000000, {7, 0x1c000000, kLeaf7, 0xe7}},
      {"leaf 7 and more", 32, 0x1c000000, {32, 0x1c000000, kLeaf7, 0xe7}},
      {"AVX without OSXSAVE", 32, 0x14000000, {32, 0x14000000, kLeaf7, 0}},
  };
  for (const auto& p : processors) {
    SCOPED_TRACE(p.name);
    bool xgetbv_asked = false;
    const cpu::Answers answers{
        .cpuid =
            [&p](std::uint32_t leaf, std::uint32_t subleaf) {
              std::array<std::uint32_t, 4> r;
              r.fill(~0u);
              if (leaf == 0) r[0] = p.highest_leaf;
              if (leaf == 1 && subleaf == 0) r[2] = p.leaf1_ecx;
              if (leaf == 7 && subleaf == 0) r[1] = kLeaf7;
              return r;
            },
        .xgetbv =
            [&] {
              xgetbv_asked = true;
              return std::uint64_t{0xe7};
            },
    };
    const cpu::Report report = cpu::ReportOf(answers);
    EXPECT_EQ(report.highest_leaf, p.report.highest_leaf);
    EXPECT_EQ(report.leaf1_ecx, p.report.leaf1_ecx);
    EXPECT_EQ(report.leaf7_ebx, p.report.leaf7_ebx);
    EXPECT_EQ(report.xcr0, p.report.xcr0);
    EXPECT_EQ(xgetbv_asked, (p.leaf1_ecx & (1u << 27)) != 0);
  }
}

// The tests above hold the reading of a report and the asking for one on
// answers of their own; this, this processor's own answers: its features as
// the program asks them against the compiler's runtime's own asking. A slip
// there (the wrong subleaf, say) takes this processor's widest kernels
// away, or gives it one it cannot run.
TEST(Cpu, ThisProcessorHasTheFeaturesTheCompilersRuntimeSees) {
#if !(defined(__x86_64__) || defined(__i386__)) || \
    !(defined(__GNUC__) || defined(__clang__))
  GTEST_SKIP() << "cpuid is x86's, and the runtime's reading GCC's or Clang's";
#else
  __builtin_cpu_init();
  const cpu::Features& features = cpu::ThisProcessor();
  EXPECT_EQ(features.sse41, __builtin_cpu_supports("ssse3") &&
                                __builtin_cpu_supports("sse4.1"));
  // The runtime, too, counts AVX, AVX2 and AVX-512F only where the system
  // saves their registers; the program takes neither of the last two where
  // AVX is hidden.
  const bool avx = __builtin_cpu_supports("avx") != 0;
  EXPECT_EQ(features.avx2, avx && __builtin_cpu_supports("avx2"));
  EXPECT_EQ(features.avx512, avx && __builtin_cpu_supports("avx512f"));
#endif
}

}  // namespace
}  // namespace wb
