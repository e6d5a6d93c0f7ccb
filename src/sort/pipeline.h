// The bubble sort's passes as a systolic pipeline. Included by each kernel's
// source, which compiles it for its own instruction set; everything here has
// internal linkage so that no copy built for one instruction set can stand in
// for another at link time, and it uses no standard-library code for the same
// reason.
//
// How it works:
// 1. One pass of the bubble sort carries a value c along the table: at each
//    pair it leaves min(c, next) behind and carries max(c, next) on. So a pass
//    is a cell that holds c and turns a stream of values into a stream of
//    minima, exactly as the exchanges would, ties included.
// 2. Pass k+1 may work on a pair as soon as pass k has left it, so P passes
//    are a chain of P cells that the table streams through once: a sweep.
// 3. The cells live in the lanes of kRegs vector registers: cell p is lane j
//    of register v with p = j * kRegs + v. A value leaving register v goes on
//    to register v + 1 in the same lane, with no shuffle; only a value leaving
//    the last register moves over one lane, into the first register. The lane
//    it would move into from outside is where the next table value comes in,
//    and the value that has no lane to move to is a finished one and goes
//    out: one shuffle a step does all three.
// 4. Each register has its own value in flight, so the min/max of all
//    registers in one step are independent of each other: the step is bound
//    by throughput, not by the latency of a chain.
// 5. A cell starts out holding INT32_MIN, so its first output is INT32_MIN; a
//    cell that should do nothing (the last sweep runs fewer passes than
//    there are cells) holds INT32_MAX, which passes every value straight on.
//    The values in flight also start as INT32_MIN. The first kDelay outputs
//    are therefore these INT32_MIN fillers and are dropped; after the table,
//    INT32_MAX values are fed in to push the rest out. Both are neutral: a
//    pass leaves a leading minimum and a trailing maximum where they are.
// 6. A kernel may instead carry the values from the last register to the
//    first through a delay line in memory: each step stores the whole
//    leaving register, and the first register's values come back kLine
//    steps later in one load from one lane further on, the next table value
//    stored into the lane that load ends on. A stream of values through a
//    cell comes out the same however long it waited between cells, so only
//    the count of fillers changes; the step then needs no shuffle at all.
//    For the same reason a value may also go through several registers in
//    one step, with no wait in flight between them.
// 7. Beside other sweeps, a sweep asks its link before it reads a value the
//    sweep before may not have written yet, once a chunk. Between, the steps
//    run in a loop of their own on the cells and values in registers.
// 8. A kernel's sweep is kFusedSweeps sweeps of its cells (kernels.h) on
//    one thread, taking turns of kFusedTurn steps: each reads what the one
//    before it wrote in its last turn, from this core's cache. Only the
//    first asks the link, and the thread after is told what the last has
//    written.
#ifndef WB_SORT_PIPELINE_H_
#define WB_SORT_PIPELINE_H_

#include <cstddef>
#include <cstdint>

#include "sort/kernels.h"

namespace wb {
namespace {

// Steps of a sweep, as V::Stream would run them, on copies of the cells and
// values that nothing else can reach: compilers keep those in registers,
// where they keep the sweep's own arrays in memory.
template <class V>
void StreamCopies(typename V::Reg* cell, typename V::Reg* flight,
                  const std::int32_t* in, std::int32_t* out,
                  std::size_t steps) {
  using Reg = typename V::Reg;
  constexpr std::size_t kRegs = V::kRegs;
  Reg c[kRegs];
  Reg f[kRegs];
  for (std::size_t v = 0; v < kRegs; ++v) {
    c[v] = cell[v];
    f[v] = flight[v];
  }
  for (std::size_t i = 0; i < steps; ++i) {
    const Reg leaving = V::Exchange(kRegs - 1, c[kRegs - 1], f[kRegs - 1]);
    for (std::size_t v = kRegs - 1; v-- > 0;) {
      f[v + 1] = V::Exchange(v, c[v], f[v]);
    }
    f[0] = V::Wrap(leaving, in + i, out + i);
  }
  for (std::size_t v = 0; v < kRegs; ++v) {
    cell[v] = c[v];
    flight[v] = f[v];
  }
}

// The values in flight when a sweep starts, all INT32_MIN fillers: a
// register's worth for each register, or, with a delay line, for each
// register that takes its values from another in flight, V::kFlights of
// them if the kernel says (registers chained within a step take none),
// else all but the first, and for each step of the line, less the one lane
// of the line that no load reads.
template <class V>
constexpr std::size_t Fillers() {
  if constexpr (requires { V::kFlights; }) {
    return V::kLanes * (V::kFlights + V::kLine) - 1;
  } else if constexpr (requires { V::kLine; }) {
    return V::kLanes * (V::kRegs - 1 + V::kLine) - 1;
  } else {
    return V::kLanes * V::kRegs;
  }
}

// The delay line's ints: kLine steps still to be read, and kBlock steps
// that a stretch writes before those left unread go back to the front.
template <class V>
constexpr std::size_t LineInts() {
  if constexpr (requires { V::kLine; }) {
    return V::kLanes * (V::kLine + V::kBlock);
  } else {
    return 1;
  }
}

// A stretch of a delay-line kernel's steps, kBlock at a time, each block
// run by V::Block(held, line, in, out, steps): its loop takes the cells and
// then the values in flight from `held` into registers of its own and puts
// them back, and reads the line from line[0] on and writes it kLine steps
// ahead. `line` holds LineInts() ints that start as fillers and go from
// stretch to stretch; after each block the steps still to be read go back
// to its front.
template <class V>
void StreamLine(typename V::Reg* cell, typename V::Reg* flight,
                std::int32_t* line, const std::int32_t* in, std::int32_t* out,
                std::size_t steps) {
  using Reg = typename V::Reg;
  constexpr std::size_t kRegs = V::kRegs;
  Reg held[2 * kRegs];
  for (std::size_t v = 0; v < kRegs; ++v) {
    held[v] = cell[v];
    held[kRegs + v] = flight[v];
  }
  while (steps != 0) {
    const std::size_t now = steps < V::kBlock ? steps : V::kBlock;
    V::Block(held, line, in, out, now);
    for (std::size_t k = 0; k < V::kLanes * V::kLine; ++k) {
      line[k] = line[V::kLanes * now + k];
    }
    in += now;
    out += now;
    steps -= now;
  }
  for (std::size_t v = 0; v < kRegs; ++v) {
    cell[v] = held[v];
    flight[v] = held[kRegs + v];
  }
}

// V supplies the registers: a type Reg of kLanes signed 32-bit lanes, kRegs,
// Splat, Load, Exchange (the cells of register v take the lane-wise maximum
// and hand on the minimum) and Wrap (stores the value that leaves the chain
// at `out`, moves the rest over one lane and brings the value at `in` into
// the lane left free). Which way the lanes move is the kernel's choice: idle
// cells pass values on unchanged, so it does not matter where in the chain
// they stand.
//
// A sweep runs in stretches of steps, each reading from in[0] and writing
// from out[0] on. V may supply Stream(cell, flight, in, out, steps), which
// runs one: where compilers cannot keep the cells and values in registers
// without copying them about every step, a kernel writes that loop itself.
// Then it needs no Exchange or Wrap. A kernel with a delay line (kLine
// steps long, written kBlock steps at a time) supplies instead
// Block(held, line, in, out, steps), which runs up to kBlock steps (see
// StreamLine).
//
// One sweep of up to kLanes * kRegs passes, run a stretch at a time: the
// cells, the values in flight and the line wait here between stretches.
template <class V>
class SweepState {
 public:
  using Reg = typename V::Reg;
  static constexpr std::size_t kLanes = V::kLanes;
  static constexpr std::size_t kRegs = V::kRegs;
  static constexpr std::size_t kWidth = kLanes * kRegs;
  static constexpr std::int32_t kMin = -2147483647 - 1;
  static constexpr std::int32_t kMax = 2147483647;
  // The longest delay, and so the longest run of fillers in or out.
  static constexpr std::size_t kMostDelay = Fillers<V>() + kWidth;

  SweepState() = default;
  SweepState(std::size_t n, std::size_t passes) { Start(n, passes); }

  void Start(std::size_t n, std::size_t passes) {
    n_ = n;
    // Ahead of the first value come one filler for each value in flight and
    // one more for each working cell.
    delay_ = Fillers<V>() + passes;
    step_ = 0;
    for (std::size_t v = 0; v < kRegs; ++v) {
      // Loaded unaligned: some compilers (MinGW-w64's GCC) do not align the
      // stack for vectors, so nothing on it may need more than its type.
      std::int32_t start[kLanes];
      for (std::size_t j = 0; j < kLanes; ++j) {
        start[j] = j * kRegs + v < passes ? kMin : kMax;
      }
      cell_[v] = V::Load(start);
      flight_[v] = V::Splat(kMin);
    }
    for (std::int32_t& value : line_) value = kMin;
  }

  std::size_t step() const { return step_; }
  std::size_t end() const { return n_ + delay_; }
  // Values of the table finished and written back.
  std::size_t written() const { return step_ > delay_ ? step_ - delay_ : 0; }

  // Runs the steps up to `until`, at most end(). Every step reads a value
  // and writes one. Before the first value is finished the fillers go out
  // to `dropped`; after the table, the flush comes in from `flush`.
  // Neither phase is longer than the delay.
  void RunTo(std::int32_t* values, std::size_t until, const std::int32_t* flush,
             std::int32_t* dropped) {
    while (step_ < until) {
      std::size_t end = until;
      const std::int32_t* in = flush;
      if (step_ < n_) {
        in = values + step_;
        end = end < n_ ? end : n_;
      }
      // Written behind the read position, so the sweep works in place.
      std::int32_t* out = dropped;
      if (step_ >= delay_) {
        out = values + (step_ - delay_);
      } else {
        end = end < delay_ ? end : delay_;
      }
      if constexpr (requires { V::kLine; }) {
        StreamLine<V>(cell_, flight_, line_, in, out, end - step_);
      } else if constexpr (requires {
                             V::Stream(cell_, flight_, in, out, 1);
                           }) {
        V::Stream(cell_, flight_, in, out, end - step_);
      } else {
        StreamCopies<V>(cell_, flight_, in, out, end - step_);
      }
      step_ = end;
    }
  }

 private:
  Reg cell_[kRegs];
  Reg flight_[kRegs];  // flight_[v]: the values about to enter register v
  // Aligned so that a step's store into the line stays within a cache
  // line; nothing needs it (see the start values above).
  alignas(64) std::int32_t line_[LineInts<V>()];
  std::size_t n_ = 0;
  std::size_t delay_ = 0;
  std::size_t step_ = 0;
};

// Up to kFused sweeps of kLanes * kRegs passes each, one after another on
// this thread, taking turns a stretch at a time: each reads what the one
// before it wrote a moment ago, so the table comes from another core's
// cache (or memory) once for all of them, not once for each.
template <class V, std::size_t kFused = kernels::kFusedSweeps>
void PipelinedSweep(std::int32_t* values, std::size_t n, std::size_t passes,
                    const kernels::SweepLink* link) {
  using One = SweepState<V>;
  std::int32_t flush[One::kMostDelay];
  for (std::int32_t& value : flush) value = One::kMax;
  std::int32_t dropped[One::kMostDelay];
  // Sweeps that would have no pass are left out.
  const std::size_t count = passes > One::kWidth * kFused
                                ? kFused
                                : (passes + One::kWidth - 1) / One::kWidth;
  One sweeps[kFused];
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t before = k * One::kWidth;
    sweeps[k].Start(
        n, passes - before < One::kWidth ? passes - before : One::kWidth);
  }
  const One& last = sweeps[count - 1];
  std::size_t horizon = link != nullptr ? 0 : ~std::size_t{0};
  while (last.step() < last.end()) {
    // One call site for the stretches, so that the compiler inlines it and
    // keeps the cells in registers, not in memory at every step.
    for (std::size_t k = 0; k < count; ++k) {
      One& sweep = sweeps[k];
      std::size_t until = sweep.end();
      if (k == 0) {
        if (sweep.step() == until) {
          // The first has ended and the others drain: the thread after
          // hears how far the last has written once a turn.
          if (link != nullptr) link->Tell(last.written());
        } else {
          // Otherwise once a hand-over chunk, when the first asks for more.
          if (sweep.step() >= horizon) [[unlikely]] {
            horizon = link->Advance(sweep.step(), last.written());
          }
          until = until < horizon ? until : horizon;
          if (count > 1 && sweep.step() + kernels::kFusedTurn < until) {
            until = sweep.step() + kernels::kFusedTurn;
          }
        }
      } else if (sweeps[k - 1].written() < n) {
        // A sweep reads value i once the sweep before it has written it;
        // past the table, its flush needs nothing.
        const std::size_t there = sweeps[k - 1].written();
        until = there < until ? there : until;
      }
      sweep.RunTo(values, until, flush, dropped);
    }
  }
  if (link != nullptr) link->Finish();
}

}  // namespace
}  // namespace wb

#endif  // WB_SORT_PIPELINE_H_
