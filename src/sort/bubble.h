// The bubble sort's kernels: ways of running the same bubble passes, chosen
// at run time by what the processor supports. A pass visits every
// neighbouring pair of the values in order and exchanges the two when the
// left one is strictly greater; every kernel makes exactly the comparisons
// and exchanges of running the passes one after another, in an order that
// respects their dependencies.
#ifndef WB_SORT_BUBBLE_H_
#define WB_SORT_BUBBLE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

namespace wb {

// Called now and then during a long run with the passes done and the passes
// asked for.
using PassProgress = std::function<void(std::size_t, std::size_t)>;

// How a run of passes is spread over threads. The passes go in sweeps of
// the kernel's width, consecutive sweeps on different threads, each sweep
// following the one before it through the table (see hand_over.h).
struct Threading {
  // 0: as many as the CPUs this process may run on, when the table is large
  // enough for threads to pay, else one.
  std::size_t threads = 0;
  // Values a sweep writes between two hand-overs to the next; 0: by the
  // table's size and the threads.
  std::size_t chunk = 0;
  // Starts a thread, or throws std::system_error as std::thread does when
  // the system refuses one; the run then goes on with the threads it has.
  // Empty: std::thread itself. For tests.
  std::function<std::thread(std::function<void()>)> start;
  // With `threads` 0, the sweeps a stage of a long run takes before the
  // team of threads is timed against one thread again; 0: a 64th of the
  // run. Not 0: every run of more than one thread is weighed so. For tests.
  std::size_t stage = 0;
  // Stands in for the clock that times each stage of a weighed run, given
  // whether the team ran it and its sweeps; empty: the steady clock. For
  // tests.
  std::function<std::chrono::duration<double>(bool team, std::size_t sweeps)>
      stage_time;
  // Stands in for whether a stage of the team in a weighed run was held up,
  // its threads waiting asleep for the sweeps before theirs, given its
  // sweeps; empty: as they counted. For tests.
  std::function<bool(std::size_t sweeps)> held_up;
  // Stands in for the weighed run's trial of the team on a sample of the
  // table before its first stage and before each of its later trials:
  // whether its threads run side by side at all, not starved of CPUs.
  // Empty: timed against one thread. For tests.
  std::function<bool()> team_runs;
  // How long a run waits for a helper it started to begin, before it goes
  // on without it (a browser's worker may never load); 0: 5 s. For tests.
  std::chrono::milliseconds begin_bound{0};
};

// The tables at least this large are sorted on several threads, by default.
inline constexpr std::size_t kThreadsPayFrom = 5'000;
// From this size on, a run on several threads by default is timed in
// stages against one thread, in case the CPUs are not all its own.
inline constexpr std::size_t kTeamWeighedFrom = 200'000;

// Runs `passes` bubble passes over values[0..n) with the named kernel. Does
// nothing and returns false when there is no such kernel or this processor
// cannot run it: a kernel is never silently replaced by another. `progress`
// is called on the calling thread only.
bool RunBubblePasses(std::string_view kernel, std::int32_t* values,
                     std::size_t n, std::size_t passes,
                     const PassProgress& progress = nullptr,
                     const Threading& threading = {});

// How a weighed run judges its team, by what its threads measure. Held up:
// in a stage of `sweeps`, its threads slept waiting for the sweep before
// theirs more than twice a sweep, beside once each as they wake.
bool HeldUp(std::size_t sleeps, std::size_t sweeps, std::size_t threads);
// Side by side at all: the team took at most 8 times one thread's time for
// the same sweeps over a sample of the table.
bool SideBySide(std::chrono::duration<double> team,
                std::chrono::duration<double> one);

// The threads a run of this size gets by default.
std::size_t DefaultThreads(std::size_t n);

// The name of the fastest kernel this processor can run (registry.h): of the
// widest instruction set it has, the one of its kernels (the race's
// entrants) that wins a short timed trial here, the first time it is asked.
std::string_view FastestKernel();

}  // namespace wb

#endif  // WB_SORT_BUBBLE_H_
