// What the processor and the operating system let the program run.
#ifndef WB_SORT_CPU_H_
#define WB_SORT_CPU_H_

namespace wb::cpu {

// Each needs both the instructions (cpuid) and the operating system's
// saving of the wide registers on a task switch (xgetbv).
bool HasSse41();  // and SSSE3, which every such processor has
bool HasAvx2();
bool HasAvx512();

}  // namespace wb::cpu

#endif  // WB_SORT_CPU_H_
