// The kernels this build has, by name, and which of them a processor runs.
#ifndef WB_SORT_REGISTRY_H_
#define WB_SORT_REGISTRY_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "sort/cpu.h"
#include "sort/kernels.h"

namespace wb::kernels {

// A kernel: one way of running the bubble passes (bubble.h), by name.
struct Kernel {
  std::string_view name;
  // Of the kernels of one instruction set, the fastest is found by trial:
  // they are the race's entrants (race.h).
  std::string_view instruction_set;
  bool cpu::Features::*needs;  // nullptr: any processor
  std::size_t width;           // passes in one sweep
  Sweep sweep;
};

// The kernels built into this program, by instruction set, the widest
// first. The last is "plain", the passes one at a time as written, which
// the others are tested against.
std::vector<Kernel> Built();

// Of those, the ones this processor can run, in the same order.
std::vector<Kernel> Runnable();

// Of the kernels built, those a processor with these features can run, in
// the same order: Runnable() for this processor. Apart, so that the choice
// can be tried for other processors than this one.
std::vector<Kernel> Runnable(const cpu::Features& features);

// The race's entrants on a processor with these features: the kernels of
// the widest instruction set it has, in the registry's order.
std::vector<Kernel> Entrants(const cpu::Features& features);

// The kernel of that name, or nullptr when there is none or this processor
// cannot run it.
const Kernel* Find(std::string_view name);

}  // namespace wb::kernels

#endif  // WB_SORT_REGISTRY_H_
