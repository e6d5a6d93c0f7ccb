#if defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/threading.h>
#endif

#include <algorithm>

#include "sort/threads.h"

namespace wb {

std::size_t AvailableCpus() {
#if defined(__EMSCRIPTEN_PTHREADS__)
  // Each thread's stack comes from the fixed memory: a few cores' worth.
  const int cores = emscripten_num_logical_cores();
  return static_cast<std::size_t>(std::clamp(cores, 1, 16));
#else
  return 1;
#endif
}

// Futexes are 32 bits wide: the wait watches the low half, and a bounded
// wait covers a change that leaves the low half as it was.
void WaitWhileEqual(const std::atomic<std::uint64_t>& value,
                    std::uint64_t old) {
#if defined(__EMSCRIPTEN_PTHREADS__)
  if (value.load(std::memory_order_acquire) != old) return;
  emscripten_futex_wait(const_cast<std::atomic<std::uint64_t>*>(&value),
                        static_cast<std::uint32_t>(old), 10.0);
#else
  (void)value;
  (void)old;
#endif
}

void WakeAll(std::atomic<std::uint64_t>& value) {
#if defined(__EMSCRIPTEN_PTHREADS__)
  emscripten_futex_wake(&value, 0x7fffffff);
#else
  (void)value;
#endif
}

}  // namespace wb
