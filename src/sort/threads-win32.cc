/*
 * Counts CPUs from the process's affinity mask, and waits and wakes by the value's address.
 */
#include <windows.h>

#include "sort/threads.h"

namespace wb {

std::size_t AvailableCpus() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    return 1;
  }
  std::size_t count = 0;
  // Each turn clears the lowest set bit: 1011 becomes 1010, 1000, then 0, which counts 3.
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

void WaitWhileEqual(const std::atomic<std::uint64_t>& value,
                    std::uint64_t old) {
  static_assert(sizeof value == sizeof old);
  WaitOnAddress(const_cast<std::atomic<std::uint64_t>*>(&value), &old,
                sizeof old, INFINITE);
}

void WakeAll(std::atomic<std::uint64_t>& value) { WakeByAddressAll(&value); }

}  // namespace wb
