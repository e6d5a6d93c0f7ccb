#include "search.h"

#include <algorithm>

#include "bubble.h"
#include "console.h"
#include "diagnostics.h"
#include "table.h"

namespace wb {

void sortowanie_babelkowe() {
  const auto n = static_cast<std::size_t>(std::clamp(Tab[0], 0, kCapacity));
  Progress progress("sortowanie", StderrIsTerminal(), Progress::Timing{});
  RunBubblePasses(FastestBubbleKernel(), Tab + 1, n, n,
                  [&progress](std::size_t done, std::size_t total) {
                    progress.Update(done, total);
                  });
}

std::int32_t wyszukanie(std::int32_t lower, std::int32_t upper,
                        std::int32_t sought) {
  // Narrowing keeps every probe inside the table and every bound within
  // 0..kCapacity, so middle - 1 and middle + 1 cannot overflow either.
  lower = std::max(lower, 1);
  upper = std::min(upper, std::clamp(Tab[0], 0, kCapacity));
  if (upper < lower) return -1;
  const std::int32_t middle = (lower + upper) / 2;
  if (Tab[middle] == sought) return middle;
  if (Tab[middle] > sought) return wyszukanie(lower, middle - 1, sought);
  return wyszukanie(middle + 1, upper, sought);
}

}  // namespace wb
