// The passes as a wavefront: sweeps of the kernel's width, consecutive
// sweeps on different threads, each following the one before it through the
// table (hand_over.h).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "sort/bubble.h"
#include "sort/hand_over.h"
#include "sort/registry.h"
#include "sort/threads.h"

namespace wb {
namespace {

using kernels::Kernel;

// The passes RunBubblePasses was asked for.
struct Job {
  const Kernel& kernel;
  std::int32_t* values;
  std::size_t n;
  std::size_t passes;
};

// One thread's sweeps of a stage: begin + first, begin + first + threads,
// ... below end. Each follows the sweep before it, on the thread before
// this one; the stage's first, `begin`, follows none, the sweeps before it
// being done.
struct Sweeps {
  const Job& job;
  std::size_t begin;
  std::size_t end;
  std::size_t first;
  std::size_t threads;           // the stage's sweeps go round them
  kernels::SweepCount* counts;   // one for each thread; nullptr on one
  std::size_t chunk;             // values a sweep writes between hand-overs
  const PassProgress* progress;  // nullptr: this thread shows none
};

// Returns the passes last shown as done.
std::size_t RunSweeps(const Sweeps& sweeps) {
  const Kernel& kernel = sweeps.job.kernel;
  const std::size_t n = sweeps.job.n;
  const std::size_t passes = sweeps.job.passes;
  const std::size_t threads = sweeps.threads;
  std::size_t shown = 0;
  for (std::size_t r = sweeps.first; sweeps.begin + r < sweeps.end;
       r += threads) {
    const std::size_t s = sweeps.begin + r;
    const std::size_t now = std::min(kernel.width, passes - s * kernel.width);
    if (threads == 1) {
      kernel.sweep(sweeps.job.values, n, now, nullptr);
    } else {
      const kernels::SweepLink link(
          r > 0 ? &sweeps.counts[(r - 1) % threads] : nullptr,
          (r > 0 ? r - 1 : 0) * std::uint64_t{n + 1},
          &sweeps.counts[sweeps.first], r * std::uint64_t{n + 1}, n,
          sweeps.chunk);
      kernel.sweep(sweeps.job.values, n, now, &link);
    }
    // Sweep s is done only once every sweep before it is: it read all they
    // wrote.
    if (sweeps.progress != nullptr && *sweeps.progress) {
      shown = std::min(passes, (s + 1) * kernel.width);
      (*sweeps.progress)(shown, passes);
    }
  }
  return shown;
}

// The threads of one run: the caller's and helpers, started at the run's
// first stage on more than one thread and kept until it ends. Started and
// joined at every stage instead, they cost a fixed time per stage (dear
// under Wine), and in the browser a joined thread's stack is freed only
// later, so that stage after stage the stacks piled up to the memory's end.
class Team {
 public:
  Team(const Job& job, const Threading& threading)
      : job_(job), threading_(threading) {}
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;
  ~Team() {
    if (helpers_.empty()) return;
    stage_.quit = true;
    Publish();
    for (std::thread& helper : helpers_) helper.join();
  }

  // Sweeps [begin, end) on up to `wanted` threads, this one among them.
  // Returns the passes last shown as done.
  std::size_t Run(std::size_t begin, std::size_t end, std::size_t wanted,
                  const PassProgress& progress) {
    wanted = std::min(wanted, end - begin);
    if (wanted > 1) Start(wanted);
    const std::size_t threads = std::min(wanted, 1 + members_);
    const std::size_t chunk = threading_.chunk != 0
                                  ? threading_.chunk
                                  : kernels::HandOverChunk(job_.n, threads);
    if (threads <= 1) {
      return RunSweeps({.job = job_,
                        .begin = begin,
                        .end = end,
                        .first = 0,
                        .threads = 1,
                        .counts = nullptr,
                        .chunk = chunk,
                        .progress = &progress});
    }
    const std::unique_ptr<kernels::SweepCount[]> counts(
        new kernels::SweepCount[threads]);
    stage_ = {.begin = begin,
              .end = end,
              .threads = threads,
              .counts = counts.get(),
              .chunk = chunk,
              .quit = false};
    finished_.store(0, std::memory_order_relaxed);
    Publish();
    const std::size_t shown = RunSweeps({.job = job_,
                                         .begin = begin,
                                         .end = end,
                                         .first = 0,
                                         .threads = threads,
                                         .counts = counts.get(),
                                         .chunk = chunk,
                                         .progress = &progress});
    // Every helper, in the round or not, is done with the stage before the
    // next is published.
    const std::uint64_t all = members_;
    for (std::uint64_t done;
         (done = finished_.load(std::memory_order_acquire)) < all;) {
      WaitWhileEqual(finished_, done);
    }
    return shown;
  }

 private:
  // A stage as the helpers read it, once it is published.
  struct Stage {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t threads = 0;  // the stage's sweeps go round them
    kernels::SweepCount* counts = nullptr;
    std::size_t chunk = 0;
    bool quit = false;  // the run has ended
  };

  // The helpers, once: `wanted` threads in all, or as many as the system
  // gives and that begin to run. A thread that the system took but that
  // does not begin within the bound (a browser's worker that failed to
  // load) is left out, and ends if it begins later; natively every thread
  // taken begins, and the wait ends when the last has.
  void Start(std::size_t wanted) {
    if (started_) return;
    started_ = true;
    helpers_.reserve(wanted - 1);
    for (std::size_t i = 1; i < wanted; ++i) {
      try {
        helpers_.push_back(threading_.start
                               ? threading_.start([this] { Help(); })
                               : std::thread([this] { Help(); }));
      } catch (const std::system_error&) {
        // On with the threads there are.
      }
    }
    const auto give_up =
        std::chrono::steady_clock::now() + (threading_.begin_bound.count() != 0
                                                ? threading_.begin_bound
                                                : kBeginBound);
    // Looked at rather than waited on, since the wait has a bound; a
    // thread taken natively begins within microseconds.
    std::size_t begun = joined_.load(std::memory_order_acquire);
    while (begun < helpers_.size() &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      begun = joined_.load(std::memory_order_acquire);
    }
    // Those that had begun by now, in the order they began: the round has
    // no gap where a thread was refused or never began.
    members_ = begun;
  }

  void Publish() {
    published_.fetch_add(1, std::memory_order_release);
    WakeAll(published_);
  }

  void Help() {
    const std::size_t first =
        joined_.fetch_add(1, std::memory_order_acq_rel) + 1;
    for (std::uint64_t seen = 0;; ++seen) {
      while (published_.load(std::memory_order_acquire) == seen) {
        WaitWhileEqual(published_, seen);
      }
      // Begun too late: no stage is this thread's, and the stages under
      // way are the members' alone.
      if (first > members_) return;
      if (stage_.quit) return;
      if (first < stage_.threads) {
        RunSweeps({.job = job_,
                   .begin = stage_.begin,
                   .end = stage_.end,
                   .first = first,
                   .threads = stage_.threads,
                   .counts = stage_.counts,
                   .chunk = stage_.chunk,
                   .progress = nullptr});
      }
      finished_.fetch_add(1, std::memory_order_acq_rel);
      WakeAll(finished_);
    }
  }

  // How long a helper started may take to begin.
  static constexpr std::chrono::seconds kBeginBound{5};

  const Job& job_;
  const Threading& threading_;
  bool started_ = false;
  std::vector<std::thread> helpers_;
  // Helpers that began by the end of Start, each numbered by the order it
  // began in: written before the first stage is published, and never again.
  std::size_t members_ = 0;
  std::atomic<std::size_t> joined_{0};  // helpers that have begun
  Stage stage_;
  // Stages published, the run's end among them: the helpers wait for the
  // next. Each helper sees every one, since none is published before all
  // are done with the one before.
  std::atomic<std::uint64_t> published_{0};
  std::atomic<std::uint64_t> finished_{0};  // helpers done with this stage
};

// A team goes at the pace of the time its threads all run at once, each
// waiting for the one before it. Where other programs take CPUs, or a host
// runs more virtual CPUs than it has, that may be slower than one thread
// alone. So a long run goes in stages, each timed: the team first, then one
// thread briefly, then the faster, and the slower again briefly every
// kStagesBetweenTrials stages, since the machine's load changes. One
// thread is not tried again while the team is near its full speed-up.
constexpr std::size_t kStagesBetweenTrials = 8;
constexpr std::size_t kStagesPerRun = 64;

std::size_t RunWeighingTheTeam(Team& team, std::size_t sweeps,
                               std::size_t wanted, const Threading& threading,
                               const PassProgress& progress) {
  const std::size_t stage = threading.stage != 0
                                ? threading.stage
                                : std::max(4 * wanted, sweeps / kStagesPerRun);
  const std::size_t trial = std::max(wanted, stage / 4);
  using Seconds = std::chrono::duration<double>;
  Seconds one_pace = Seconds::max();  // per sweep
  Seconds team_pace = Seconds::max();
  std::size_t done = 0;
  std::size_t shown = 0;
  const auto run = [&](bool with_team, std::size_t count) {
    if (done == sweeps) return;  // a first stage that took the whole run
    const std::size_t end = std::min(sweeps, done + count);
    const auto start = std::chrono::steady_clock::now();
    shown = team.Run(done, end, with_team ? wanted : 1, progress);
    const Seconds took = threading.stage_time
                             ? threading.stage_time(with_team, end - done)
                             : std::chrono::steady_clock::now() - start;
    (with_team ? team_pace : one_pace) = took / static_cast<double>(end - done);
    done = end;
  };
  run(true, stage);
  run(false, trial);
  std::size_t since_trial = 0;
  while (done < sweeps) {
    const bool team_faster = team_pace <= one_pace;
    const bool scaling =
        team_faster && one_pace.count() >= 0.75 * static_cast<double>(wanted) *
                                               team_pace.count();
    if (++since_trial >= kStagesBetweenTrials && !scaling) {
      run(!team_faster, trial);
      since_trial = 0;
    } else {
      run(team_faster, stage);
    }
  }
  return shown;
}

}  // namespace

std::size_t DefaultThreads(std::size_t n) {
  return n >= kThreadsPayFrom ? std::max<std::size_t>(1, AvailableCpus()) : 1;
}

bool RunBubblePasses(std::string_view name, std::int32_t* values, std::size_t n,
                     std::size_t passes, const PassProgress& progress,
                     const Threading& threading) {
  const Kernel* kernel = kernels::Find(name);
  if (kernel == nullptr) return false;
  if (n < 2 || passes == 0) return true;  // no pairs: passes compare nothing
  const std::size_t sweeps = (passes + kernel->width - 1) / kernel->width;
  const std::size_t wanted =
      threading.threads != 0 ? threading.threads : DefaultThreads(n);
  const Job job{*kernel, values, n, passes};
  Team team(job, threading);
  std::size_t shown = 0;
  if (wanted > 1 && (threading.stage != 0 ||
                     (threading.threads == 0 && n >= kTeamWeighedFrom))) {
    shown = RunWeighingTheTeam(team, sweeps, wanted, threading, progress);
  } else {
    shown = team.Run(0, sweeps, wanted, progress);
  }
  if (progress && shown < passes) progress(passes, passes);
  return true;
}

}  // namespace wb
