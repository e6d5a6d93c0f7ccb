// The passes one at a time, as the sort is written down: the kernel the
// others are tested against, on any processor. Like every kernel's object
// it uses no standard-library code, which would leave inline functions
// here for the linker to share with the whole program.
#include "sort/kernels.h"

namespace wb::kernels {

void SweepPlain(std::int32_t* values, std::size_t n, std::size_t passes,
                const SweepLink* link) {
  for (std::size_t pass = 0; pass < passes; ++pass) {
    std::size_t horizon = link != nullptr ? 0 : ~std::size_t{0};
    for (std::size_t j = 0; j + 1 < n; ++j) {
      // Values 0 to j - 1 are final; j + 1 is read.
      if (j + 1 >= horizon) horizon = link->Advance(j + 1, j);
      if (values[j] > values[j + 1]) {
        const std::int32_t left = values[j];
        values[j] = values[j + 1];
        values[j + 1] = left;
      }
    }
    if (link != nullptr) link->Finish();
  }
}

}  // namespace wb::kernels
