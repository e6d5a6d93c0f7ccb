// The sweeps of the bubble sort's kernels, for the dispatch in bubble.cc.
// Each runs `passes` bubble passes (1 to its width) over values[0..n) in one
// streaming sweep of the table.
#ifndef WB_BUBBLE_KERNELS_H_
#define WB_BUBBLE_KERNELS_H_

#include <cstddef>
#include <cstdint>

namespace wb::kernels {

inline constexpr std::size_t kScalarWidth = 8;
void SweepScalar(std::int32_t* values, std::size_t n, std::size_t passes);

#if defined(WB_HAVE_X86_KERNELS)
inline constexpr std::size_t kAvx2Width = 8 * 6;
void SweepAvx2(std::int32_t* values, std::size_t n, std::size_t passes);

inline constexpr std::size_t kAvx512Width = 16 * 12;
void SweepAvx512(std::int32_t* values, std::size_t n, std::size_t passes);
#endif

}  // namespace wb::kernels

#endif  // WB_BUBBLE_KERNELS_H_
