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

// Sweeps [begin, end) on up to `wanted` threads, this one among them.
// Returns the passes last shown as done.
std::size_t RunStage(const Job& job, std::size_t begin, std::size_t end,
                     std::size_t wanted, const Threading& threading,
                     const PassProgress& progress) {
  wanted = std::min(wanted, end - begin);
  const std::size_t chunk = threading.chunk != 0
                                ? threading.chunk
                                : kernels::HandOverChunk(job.n, wanted);
  if (wanted <= 1) {
    return RunSweeps({.job = job,
                      .begin = begin,
                      .end = end,
                      .first = 0,
                      .threads = 1,
                      .counts = nullptr,
                      .chunk = chunk,
                      .progress = &progress});
  }

  // The helpers wait until it is known how many could be started: the
  // sweeps go round them all, and a refused thread takes no turn.
  const std::unique_ptr<kernels::SweepCount[]> counts(
      new kernels::SweepCount[wanted]);
  std::atomic<std::uint64_t> team{0};
  const auto help = [&](std::size_t first) {
    while (team.load(std::memory_order_acquire) == 0) WaitWhileEqual(team, 0);
    RunSweeps({.job = job,
               .begin = begin,
               .end = end,
               .first = first,
               .threads = static_cast<std::size_t>(team.load()),
               .counts = counts.get(),
               .chunk = chunk,
               .progress = nullptr});
  };
  std::vector<std::thread> helpers;
  helpers.reserve(wanted - 1);
  for (std::size_t i = 1; i < wanted; ++i) {
    // Numbered by the threads started, so that a refused one leaves no gap
    // in the round: the shortage may pass, and a later one be given.
    const std::size_t first = helpers.size() + 1;
    try {
      helpers.push_back(threading.start
                            ? threading.start([&help, first] { help(first); })
                            : std::thread(help, first));
    } catch (const std::system_error&) {
      // On with the threads there are.
    }
  }
  const std::size_t threads = 1 + helpers.size();
  team.store(threads, std::memory_order_release);
  WakeAll(team);
  const std::size_t shown = RunSweeps({.job = job,
                                       .begin = begin,
                                       .end = end,
                                       .first = 0,
                                       .threads = threads,
                                       .counts = counts.get(),
                                       .chunk = chunk,
                                       .progress = &progress});
  for (std::thread& helper : helpers) helper.join();
  return shown;
}

// A team goes at the pace of the time its threads all run at once, each
// waiting for the one before it. Where other programs take CPUs, or a host
// runs more virtual CPUs than it has, that may be slower than one thread
// alone. So a long run goes in stages, each timed: the team first, then one
// thread briefly, then the faster, and the slower again briefly every
// kStagesBetweenTrials stages, since the machine's load changes. One
// thread is not tried again while the team is near its full speed-up.
constexpr std::size_t kStagesBetweenTrials = 8;
constexpr std::size_t kStagesPerRun = 64;

std::size_t RunWeighingTheTeam(const Job& job, std::size_t sweeps,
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
    shown =
        RunStage(job, done, end, with_team ? wanted : 1, threading, progress);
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
  std::size_t shown = 0;
  if (wanted > 1 && (threading.stage != 0 ||
                     (threading.threads == 0 && n >= kTeamWeighedFrom))) {
    shown = RunWeighingTheTeam(job, sweeps, wanted, threading, progress);
  } else {
    shown = RunStage(job, 0, sweeps, wanted, threading, progress);
  }
  if (progress && shown < passes) progress(passes, passes);
  return true;
}

}  // namespace wb
