// The bubble sort's kernels: ways of running the same bubble passes, chosen
// at run time by what the processor supports. A pass visits every
// neighbouring pair of the values in order and exchanges the two when the
// left one is strictly greater; every kernel makes exactly the comparisons
// and exchanges of running the passes one after another, in an order that
// respects their dependencies.
#ifndef WB_BUBBLE_H_
#define WB_BUBBLE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace wb {

struct BubbleKernel {
  std::string_view name;
  std::size_t width;  // passes it runs in one sweep over the values
};

// The kernels this processor can run, fastest first. The last is "plain",
// the passes one at a time as written, which the others are tested against.
std::vector<BubbleKernel> BubbleKernels();

// Called now and then during a long run with the passes done and the passes
// asked for.
using PassProgress = std::function<void(std::size_t, std::size_t)>;

// Runs `passes` bubble passes over values[0..n) with the named kernel. Does
// nothing and returns false when there is no such kernel or this processor
// cannot run it: a kernel is never silently replaced by another.
bool RunBubblePasses(std::string_view kernel, std::int32_t* values,
                     std::size_t n, std::size_t passes,
                     const PassProgress& progress = nullptr);

// The fastest kernel this processor can run.
std::string_view FastestBubbleKernel();

}  // namespace wb

#endif  // WB_BUBBLE_H_
