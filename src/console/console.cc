// The console as every platform has it; console-<platform>.cc supplies the
// calls that differ.
#include "console/console.h"

#include <algorithm>
#include <string>

#include "console/platform.h"
#include "console/shared.h"

namespace wb {
namespace {

// Loops because one WriteSome call may take only part of the data; size 0 returns 0 without a
// call.
int WriteAll(platform::Stream stream, const char* data, std::size_t size) {
  while (size > 0) {
    int error = 0;
    const std::size_t put = platform::WriteSome(
        stream, data, std::min(size, platform::kMostAtOnce), error);
    // A call that takes nothing has to set error, as the Windows one does with ENOSPC: with both
    // at 0 this loop would never end.
    if (error != 0) return error;
    data += put;
    size -= put;
  }
  return 0;
}

}  // namespace

KeyWait AwaitKey(bool (*show_prompt)()) {
  if (!platform::StartKeyWait()) return KeyWait::kNoTerminal;
  const bool shown = show_prompt();
  if (shown) platform::WaitForKey();
  // Runs after a failed prompt too, since StartKeyWait has already changed the terminal's state.
  platform::EndKeyWait();
  return shown ? KeyWait::kPressed : KeyWait::kPromptFailed;
}

std::string platform::ProgressLineBytes(std::string_view text) {
  std::string line(kEraseLine);
  // For "abc" the result is kEraseLine, abc and a CR; for empty text, kEraseLine alone.
  if (!text.empty()) line.append(text).push_back('\r');
  return line;
}

std::size_t ReadStandardInput(char* data, std::size_t size) {
  // A larger size is cut to kMostAtOnce, so a short count is not the end of input; only 0 is.
  return platform::ReadSome(data, std::min(size, platform::kMostAtOnce));
}

int WriteStandardOutput(const char* data, std::size_t size) {
  return WriteAll(platform::Stream::kOutput, data, size);
}

int WriteStandardError(const char* data, std::size_t size) {
  return WriteAll(platform::Stream::kError, data, size);
}

}  // namespace wb
