// The kernels this build has, by name, and which of them a processor runs.
#ifndef WB_SORT_REGISTRY_H_
#define WB_SORT_REGISTRY_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "sort/cpu.h"
#include "sort/kernels.h"

namespace wb::kernels {

struct Kernel {
  std::string_view name;
  // Kernels of one instruction set are variants of each other: the fastest
  // of them is found by trial (race.h).
  std::string_view instructions;
  bool cpu::Features::*needs;  // nullptr: any processor
  std::size_t width;           // passes in one sweep
  Sweep sweep;
};

// The variants of the widest instruction set a processor with these
// features has, in the registry's order.
std::vector<const Kernel*> Entrants(const cpu::Features& features);

// The kernel of that name, or nullptr when there is none or this processor
// cannot run it.
const Kernel* Find(std::string_view name);

}  // namespace wb::kernels

#endif  // WB_SORT_REGISTRY_H_
