// Messages to the user on standard error. Standard output carries only the
// dialogue, so everything that goes wrong is said here instead.
#ifndef WB_DIAGNOSTICS_H_
#define WB_DIAGNOSTICS_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace wb {

inline constexpr std::string_view kProgramName = "wyszukiwanie_binarne";

// Writes "wyszukiwanie_binarne: <text>" and a line end to standard error,
// after flushing standard output so that a terminal shows both in order.
// Marks the run as one that did not go as typed (see HadProblems).
void Report(std::string_view text);

// Why a write failed (an errno value), in Polish plain ASCII like every
// message: the C library's own text would be English here, since the
// program reads no locale.
std::string WriteErrorReason(int error);

// Where Report writes: standard error unless a fuzzer or a test points it
// elsewhere (nullptr: standard error again).
void SetMessageStream(std::FILE* stream);

// Whether Report was called since the start or the last ResetProblems.
bool HadProblems();
void ResetProblems();

// The bytes in single quotes, with control bytes, bytes above 0x7e, the
// backslash and the quote escaped (\033, \\, \'), so that echoing input
// can never drive the terminal. `cut` adds "..." inside the quotes, for a
// text that stands for a longer one.
std::string Quote(std::string_view bytes, bool cut = false);

}  // namespace wb

#endif  // WB_DIAGNOSTICS_H_
