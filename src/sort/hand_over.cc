#include "sort/hand_over.h"

#include <algorithm>
#include <chrono>

#include "sort/threads.h"

#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#define WB_PAUSE 1
#endif

namespace wb::kernels {
namespace {

// Before a thread sleeps for the sweep before its own, it spins a while
// for a hand-over that is due any moment: one comes every chunk, some
// 25 us apart with 15 threads on a full table (100 us with 2), and a
// wake-up costs as much again, which the next thread then waits for too.
// On Zen 5 with 15 threads, a spin of 1,000 pauses (22 us) slept 500 to
// 5,000 times in a full table's sort, often enough that the team was
// tried against one thread; one of 16,384 (0.37 ms) slept 1 to 200 times.
// A spin of 250 us took the dialogue 0.91 to 0.98 of the time. By the
// clock, since a pause takes twice as long on Intel's. Long enough for a
// hand-over on a core of its own, short beside a time slice lost on a
// busy host.
#if defined(WB_PAUSE)
constexpr std::chrono::microseconds kSpinFor{250};
#endif

// What the sweep before has written, once it is `needed` or the spin is
// over.
std::uint64_t Spin(const SweepCount& before, std::uint64_t needed) {
  std::uint64_t seen = before.written.load(std::memory_order_acquire);
#if defined(WB_PAUSE)
  if (seen >= needed) return seen;
  const auto give_up = std::chrono::steady_clock::now() + kSpinFor;
  for (unsigned k = 1; seen < needed; ++k) {
    __builtin_ia32_pause();
    seen = before.written.load(std::memory_order_acquire);
    if (k % 256 == 0 && std::chrono::steady_clock::now() >= give_up) break;
  }
#else
  // No pause to spin on (WebAssembly, Arm here): a few loads only.
  for (int spins = 0; seen < needed && spins < 1000; ++spins) {
    seen = before.written.load(std::memory_order_acquire);
  }
#endif
  return seen;
}

}  // namespace

// The count goes up; a wake-up only when the thread after has said it
// sleeps. Both sides store, then load what the other stores, all
// sequentially consistent: either the sleeper sees the new count and does
// not sleep, or this sees its flag and wakes it.
void SweepLink::Publish(std::uint64_t written) const {
  own_->written.store(written, std::memory_order_seq_cst);
  if (own_->asleep.load(std::memory_order_seq_cst) != 0) {
    WakeAll(own_->written);
  }
}

std::size_t SweepLink::Advance(std::size_t step, std::size_t written) const {
  Publish(own_base_ + written);
  if (before_ == nullptr) return step + chunk_;
  // Value `step` is there once the sweep before has written step + 1 values;
  // past the table, once it has written them all.
  const std::uint64_t needed = before_base_ + std::min(step + 1, n_);
  // A spin, then a real wait, so that a thread without a core of its own
  // does not hold one up.
  std::uint64_t seen = Spin(*before_, needed);
  if (seen < needed) {
    own_->sleeps.fetch_add(1, std::memory_order_relaxed);
    while (seen < needed) {
      before_->asleep.store(1, std::memory_order_seq_cst);
      seen = before_->written.load(std::memory_order_seq_cst);
      if (seen >= needed) break;
      WaitWhileEqual(before_->written, seen);
      seen = before_->written.load(std::memory_order_acquire);
    }
    before_->asleep.store(0, std::memory_order_relaxed);
  }
  const std::uint64_t there = seen - before_base_;
  return there >= n_ ? step + chunk_
                     : std::min(step + chunk_, static_cast<std::size_t>(there));
}

void SweepLink::Finish() const { Publish(own_base_ + n_); }

// A sweep that follows close behind the one before it reads lines that
// CPU is still writing around, and polls a count it keeps storing: on AMD
// Zen 5, two threads ran at 89 compare-exchanges per ns of processor time
// with a hand-over every 2,048 values and 96.5 with one every 32,768 (one
// thread: 97 to 99). But each thread trails the one before by a chunk at
// least, and the wavefront stays full only while the threads' trail is a
// small part of the table.
std::size_t HandOverChunk(std::size_t n, std::size_t threads) {
  constexpr std::size_t kLeast = 2048;
  constexpr std::size_t kMost = 32768;
  return std::clamp(n / (8 * threads), kLeast, kMost);
}

}  // namespace wb::kernels
