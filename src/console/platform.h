// What console.cc asks of each platform's source (console-<platform>.cc):
// the calls that differ, under the outline they share.
#ifndef WB_CONSOLE_PLATFORM_H_
#define WB_CONSOLE_PLATFORM_H_

#include <cstddef>

namespace wb::platform {

// The most one read or write hands the system at once: Windows' take an
// unsigned count, and WebAssembly's an int.
inline constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

// The pause's waiting for a key. StartKeyWait readies standard input for
// one key press, with keys pressed so far dropped, and returns false when
// it is no console or terminal, where nobody can press a key. Then, with
// the prompt shown, WaitForKey waits for a whole key without echoing it,
// and EndKeyWait puts everything back as StartKeyWait found it (also after
// a prompt that could not be written, when WaitForKey is not called).
bool StartKeyWait();
void WaitForKey();
void EndKeyWait();

// Standard output (1) or standard error (2).
enum class Stream { kOutput = 1, kError = 2 };

// One write of at most kMostAtOnce bytes: the count written, which may be 0
// after an interruption or a wait for room, when it is simply called again;
// or 0 with `error` set to the errno value of the failure.
std::size_t WriteSome(Stream stream, const char* data, std::size_t size,
                      int& error);

// One read of at most kMostAtOnce bytes, as ReadStandardInput.
std::size_t ReadSome(char* data, std::size_t size);

}  // namespace wb::platform

#endif  // WB_CONSOLE_PLATFORM_H_
