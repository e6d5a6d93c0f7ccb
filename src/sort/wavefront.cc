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
  explicit Team(const Threading& threading)
      : shared_(std::make_shared<Shared>()), threading_(threading) {}
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;
  ~Team() {
    if (helpers_.empty()) return;
    shared_->stage.quit = true;
    shared_->Publish();
    // One that has not begun may never (a browser's worker that failed to
    // load) and cannot be waited for: it is let go, and if it begins after
    // all, it ends at once on what it shares.
    for (std::size_t i = 0; i < helpers_.size(); ++i) {
      if (shared_->begun[i].load(std::memory_order_acquire)) {
        helpers_[i].join();
      } else {
        helpers_[i].detach();
      }
    }
  }

  // Sweeps [begin, end) of `job` on up to `wanted` threads, this one among
  // them. Returns the passes last shown as done.
  std::size_t Run(const Job& job, std::size_t begin, std::size_t end,
                  std::size_t wanted, const PassProgress& progress) {
    Shared& shared = *shared_;
    wanted = std::min(wanted, end - begin);
    Start(wanted);
    const std::size_t threads = std::min(wanted, 1 + shared.members);
    const std::size_t chunk = threading_.chunk != 0
                                  ? threading_.chunk
                                  : kernels::HandOverChunk(job.n, threads);
    // A stage on more than one thread is published to the members, and
    // ends once they are all done with it.
    const std::unique_ptr<kernels::SweepCount[]> counts(
        threads > 1 ? new kernels::SweepCount[threads] : nullptr);
    if (threads > 1) {
      shared.stage = {.job = &job,
                      .begin = begin,
                      .end = end,
                      .threads = threads,
                      .counts = counts.get(),
                      .chunk = chunk,
                      .quit = false};
      shared.finished.store(0, std::memory_order_relaxed);
      shared.Publish();
    }
    const std::size_t shown = RunSweeps({.job = job,
                                         .begin = begin,
                                         .end = end,
                                         .first = 0,
                                         .threads = threads,
                                         .counts = counts.get(),
                                         .chunk = chunk,
                                         .progress = &progress});
    sleeps_ = 0;
    if (threads > 1) {
      // Every member, in the round or not, is done with the stage before
      // the next is published.
      const std::uint64_t all = shared.members;
      for (std::uint64_t done;
           (done = shared.finished.load(std::memory_order_acquire)) < all;) {
        WaitWhileEqual(shared.finished, done);
      }
      for (std::size_t i = 0; i < threads; ++i) {
        sleeps_ += counts[i].sleeps.load(std::memory_order_relaxed);
      }
    }
    return shown;
  }

  // How often the threads of the last stage on more than one slept waiting
  // for the sweep before their own.
  std::size_t sleeps() const { return sleeps_; }

  // The helpers, once: `wanted` threads in all, or as many as the system
  // gives and that begin to run. A thread that the system took but that
  // does not begin within the bound (a browser's worker that failed to
  // load) is left out, and ends if it begins later; natively every thread
  // taken begins, and the wait ends when the last has.
  void Start(std::size_t wanted) {
    Shared& shared = *shared_;
    if (wanted <= 1 || shared.begun) return;
    shared.begun.reset(new std::atomic<bool>[wanted - 1]);
    helpers_.reserve(wanted - 1);
    for (std::size_t i = 1; i < wanted; ++i) {
      const std::size_t index = helpers_.size();
      shared.begun[index].store(false, std::memory_order_relaxed);
      const auto help = [shared = shared_, index] { Help(*shared, index); };
      try {
        helpers_.push_back(threading_.start ? threading_.start(help)
                                            : std::thread(help));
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
    std::size_t begun = shared.joined.load(std::memory_order_acquire);
    while (begun < helpers_.size() &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      begun = shared.joined.load(std::memory_order_acquire);
    }
    // The round has no gap where a thread was refused or never began.
    shared.members = begun;
  }

 private:
  // A stage as the members read it, once it is published.
  struct Stage {
    const Job* job = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t threads = 0;  // the stage's sweeps go round them
    kernels::SweepCount* counts = nullptr;
    std::size_t chunk = 0;
    bool quit = false;  // the run has ended
  };

  // What the helpers share with the caller, and keep while one of them may
  // still begin.
  struct Shared {
    void Publish() {
      published.fetch_add(1, std::memory_order_release);
      WakeAll(published);
    }

    // For each helper started; made when the first are.
    std::unique_ptr<std::atomic<bool>[]> begun;
    std::atomic<std::size_t> joined{0};  // helpers that have begun
    // Those that had begun by the end of Start, each numbered by the order
    // it began in: written before the first stage is published, and never
    // again.
    std::size_t members = 0;
    Stage stage;
    // Stages published, the run's end among them: the members wait for the
    // next. Each member sees every one, since none is published before all
    // are done with the one before.
    std::atomic<std::uint64_t> published{0};
    std::atomic<std::uint64_t> finished{0};  // members done with this stage
  };

  static void Help(Shared& shared, std::size_t index) {
    shared.begun[index].store(true, std::memory_order_release);
    const std::size_t first =
        shared.joined.fetch_add(1, std::memory_order_acq_rel) + 1;
    for (std::uint64_t seen = 0;; ++seen) {
      while (shared.published.load(std::memory_order_acquire) == seen) {
        WaitWhileEqual(shared.published, seen);
      }
      // Begun too late: no stage is this thread's, and the stages under
      // way are the members' alone.
      if (first > shared.members) return;
      if (shared.stage.quit) return;
      if (first < shared.stage.threads) {
        RunSweeps({.job = *shared.stage.job,
                   .begin = shared.stage.begin,
                   .end = shared.stage.end,
                   .first = first,
                   .threads = shared.stage.threads,
                   .counts = shared.stage.counts,
                   .chunk = shared.stage.chunk,
                   .progress = nullptr});
      }
      shared.finished.fetch_add(1, std::memory_order_acq_rel);
      WakeAll(shared.finished);
    }
  }

  // How long a helper started may take to begin.
  static constexpr std::chrono::seconds kBeginBound{5};

  const std::shared_ptr<Shared> shared_;
  const Threading& threading_;
  std::vector<std::thread> helpers_;
  std::size_t sleeps_ = 0;
};

// A team goes at the pace of the time its threads all run at once, each
// waiting for the one before it. Where other programs take CPUs, or a host
// runs more virtual CPUs than it has, that may be slower than one thread
// alone. So a long run goes in stages, each timed, the team first. Once the
// team's threads are held up (below) while it is less than twice as fast as
// one thread was, one thread is tried briefly, and again every
// kStagesBetweenTrials stages while that holds; where one thread is the
// faster, it goes on, and the team is tried again as often. A team whose
// threads run side by side seldom waits asleep for the sweep before, and
// one twice as fast as one thread has room to lose before it is slower:
// stopping all its threads but one to try would cost a quarter of a stage
// of all the CPUs but one (6% of the run on 15).
constexpr std::size_t kStagesBetweenTrials = 8;
constexpr std::size_t kStagesPerRun = 64;

// Whether the team's threads run side by side at all: a round of its
// sweeps over a copy of the table's start takes at most 8 times what one
// thread takes for them. Where other programs take the CPUs, the threads
// wait on one another by whole time slices: with a busy loop on each of 15
// CPUs, a stage of 4 rounds over 300,000 numbers took longer than a second,
// where one thread sorted them all in 1.6 s. On a sample of 17,476 numbers
// that team took 35 to 57 ms, 100 times one thread's 0.4 ms; on free CPUs
// 0.4 to 1.1 ms, its threads woken one after another; with 3 of the 15
// CPUs busy, 0.6 to 1.1 ms. Subtler losses are the stages' to weigh.
bool TeamRunsOnASample(Team& team, const Job& job, std::size_t wanted) {
  const std::size_t width = job.kernel.width;
  // A round of the team, or two for a small one, whose start-up then
  // weighs more.
  const std::size_t rounds = wanted < 8 ? 2 : 1;
  const std::size_t m =
      std::min(job.n, std::max({std::size_t{16384}, 262144 / wanted,
                                2 * rounds * wanted * width}));
  std::vector<std::int32_t> sample(job.values, job.values + m);
  const Job trial{job.kernel, sample.data(), m,
                  std::min(m - 1, rounds * wanted * width)};
  // Not timed: what starting threads costs is paid once a run.
  team.Start(wanted);
  const std::size_t sweeps = (trial.passes + width - 1) / width;
  using Clock = std::chrono::steady_clock;
  const auto time = [&](std::size_t threads) {
    std::copy(job.values, job.values + m, sample.begin());
    const auto start = Clock::now();
    team.Run(trial, 0, sweeps, threads, nullptr);
    return Clock::now() - start;
  };
  const auto one = time(1);
  return SideBySide(time(wanted), one);
}

std::size_t RunWeighingTheTeam(Team& team, const Job& job, std::size_t sweeps,
                               std::size_t wanted, const Threading& threading,
                               const PassProgress& progress) {
  // Whole rounds of the team: the last round of a stage that ended part
  // way left threads idle, 7% of the time of 15 threads in 81 sweeps.
  const std::size_t stage =
      threading.stage != 0
          ? threading.stage
          : std::max(4 * wanted,
                     (sweeps / kStagesPerRun + wanted - 1) / wanted * wanted);
  const std::size_t trial = std::max(wanted, stage / 4);
  using Seconds = std::chrono::duration<double>;
  Seconds one_pace = Seconds::max();  // per sweep; max: never tried
  Seconds team_pace = Seconds::max();
  std::size_t done = 0;
  std::size_t shown = 0;
  bool held_up = false;  // in the team's last stage
  // Team stages in a row that were not held up: each such stage is twice
  // as long as the one before, up to 8 stages' worth, since every stage
  // ends with the team's threads idle while the last sweeps drain, and
  // begins with them woken one after another.
  std::size_t free_stages = 0;
  const auto run = [&](bool with_team, std::size_t count) {
    const std::size_t end = std::min(sweeps, done + count);
    const auto start = std::chrono::steady_clock::now();
    shown = team.Run(job, done, end, with_team ? wanted : 1, progress);
    const Seconds took = threading.stage_time
                             ? threading.stage_time(with_team, end - done)
                             : std::chrono::steady_clock::now() - start;
    (with_team ? team_pace : one_pace) = took / static_cast<double>(end - done);
    if (with_team) {
      held_up = threading.held_up ? threading.held_up(end - done)
                                  : HeldUp(team.sleeps(), end - done, wanted);
    }
    done = end;
  };
  // The team is tried on a sample before its first stage and before each
  // of its trials while one thread leads, so that a starved team costs the
  // run a sample, not a stage.
  const auto team_may = [&] {
    return threading.team_runs ? threading.team_runs()
                               : TeamRunsOnASample(team, job, wanted);
  };
  std::size_t since_trial = 0;
  run(team_may(), stage);
  while (done < sweeps) {
    const bool tried = one_pace != Seconds::max();
    if (team_pace == Seconds::max()) {
      // Not run yet: its sample found it starved.
      const bool due = ++since_trial >= kStagesBetweenTrials;
      run(due && team_may(), stage);
      if (due) since_trial = 0;
    } else if (!tried || team_pace <= one_pace) {
      const bool at_risk =
          held_up && (!tried || 2 * team_pace.count() > one_pace.count());
      if (at_risk && (!tried || ++since_trial >= kStagesBetweenTrials)) {
        run(false, trial);
        since_trial = 0;
      } else {
        free_stages = held_up ? 0 : std::min<std::size_t>(free_stages + 1, 3);
        run(true, stage << free_stages);
      }
    } else if (++since_trial >= kStagesBetweenTrials) {
      const bool runs = team_may();
      run(runs, runs ? trial : stage);
      since_trial = 0;
    } else {
      run(false, stage);
    }
  }
  return shown;
}

}  // namespace

// Held up: its threads slept waiting for the sweep before theirs more than
// twice a sweep, beside once each while they wake at the stage's start. On
// CPUs of their own, 15 threads slept 15 to 100 times in a stage of 81
// full-table sweeps (each hands over some 120 times); a thread that loses
// its CPU for a time slice holds up every thread after it.
bool HeldUp(std::size_t sleeps, std::size_t sweeps, std::size_t threads) {
  return sleeps > threads + 2 * sweeps;
}

// A round of the team's sweeps over a sample, against one thread's.
bool SideBySide(std::chrono::duration<double> team,
                std::chrono::duration<double> one) {
  return team <= 8 * one;
}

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
  Team team(threading);
  std::size_t shown = 0;
  if (wanted > 1 && (threading.stage != 0 ||
                     (threading.threads == 0 && n >= kTeamWeighedFrom))) {
    shown = RunWeighingTheTeam(team, job, sweeps, wanted, threading, progress);
  } else {
    shown = team.Run(job, 0, sweeps, wanted, progress);
  }
  if (progress && shown < passes) progress(passes, passes);
  return true;
}

}  // namespace wb
