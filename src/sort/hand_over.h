// The hand-over between the threads of a wavefront: a sweep on one thread
// reads the values the sweep before it, on another thread, has written.
#ifndef WB_SORT_HAND_OVER_H_
#define WB_SORT_HAND_OVER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace wb::kernels {

// A thread's count of values written, alone on its cache line with the
// flag that says the thread after it sleeps on it: the thread after it
// polls the line while the thread before it writes its own, and a count
// goes up with no system call as long as nobody sleeps.
struct alignas(64) SweepCount {
  std::atomic<std::uint64_t> written{0};
  std::atomic<std::uint32_t> asleep{0};
  // How often this count's own thread slept waiting for the sweep before
  // its own: a team whose threads run side by side hardly ever does.
  std::atomic<std::uint32_t> sleeps{0};
};

// How a sweep that runs beside others takes its values: the sweep before it
// on another thread is still writing them. A sweep reads value i only once
// the sweep before has written more than i values, and says how many it has
// written itself, for the sweep after it.
//
// A thread's count carries the number of its current sweep too (the sweep
// number times n + 1, plus the values written), so that it only grows, and
// a sweep that follows one on that thread needs no reset to read it.
class SweepLink {
 public:
  SweepLink(SweepCount* before, std::uint64_t before_base, SweepCount* own,
            std::uint64_t own_base, std::size_t n, std::size_t chunk)
      : before_(before),
        before_base_(before_base),
        own_(own),
        own_base_(own_base),
        n_(n),
        chunk_(chunk) {}

  // Called by a kernel before it reads value `step`, once `step` reaches
  // what the last call returned (0 at first), with the count of values it
  // has written so far: publishes that count, waits until value `step` is
  // there, and returns the step at which to call again. Out of line, and
  // rarely called, so that the kernel's loop keeps its registers.
  std::size_t Advance(std::size_t step, std::size_t written) const;

  // Publishes the count of values written so far, without waiting: for a
  // kernel whose last sweep writes between its calls to Advance.
  void Tell(std::size_t written) const { Publish(own_base_ + written); }

  // All n values are written.
  void Finish() const;

 private:
  void Publish(std::uint64_t written) const;

  SweepCount* before_;  // nullptr: all values are there
  std::uint64_t before_base_;
  SweepCount* own_;
  std::uint64_t own_base_;
  std::size_t n_;
  std::size_t chunk_;
};

// The values a sweep writes between two hand-overs, when `threads` share a
// table of n: an eighth of each thread's share, within 2,048 and 32,768.
std::size_t HandOverChunk(std::size_t n, std::size_t threads);

}  // namespace wb::kernels

#endif  // WB_SORT_HAND_OVER_H_
