// What the page shares with the program through memory, written once: the
// 32-bit words at the start of console-web.cc's Host, in order. Host's
// asserts hold the struct to them, and web/site/host.js is made from them
// by the step_schema tool (`step_schema host`); a test fails when it is
// stale.
#ifndef WB_CONSOLE_HOST_H_
#define WB_CONSOLE_HOST_H_

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace wb::host_words {

// Each word's index from Host's start; the input ring follows the last.
enum Word : std::size_t {
  kSignal,
  kWritten,
  kTaken,
  kEnded,
  kPausing,
  kKeys,
  kColumns,
  kInputIsTerminal,
  kErrorsOnTerminal,
  kRingSize,
  kWords,
};

struct Field {
  Word word;
  std::string_view key;  // the page's name for it
  std::string_view meaning;
};

inline constexpr Field kFields[] = {
    {kSignal, "signal", "bumped, and notified, for every event"},
    {kWritten, "written", "input bytes the page has put in the ring"},
    {kTaken, "taken", "input bytes the program has read"},
    {kEnded, "ended", "Ctrl-D or the end of a file"},
    {kPausing, "pausing", "the program waits for a key"},
    {kKeys, "keys", "keys pressed while it waits"},
    {kColumns, "columns", "the terminal's width"},
    {kInputIsTerminal, "inputIsTerminal", "set before the program starts"},
    {kErrorsOnTerminal, "errorsOnTerminal", "likewise"},
    {kRingSize, "ringSize", "the ring's size in bytes"},
};

constexpr bool InOrder() {
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    if (kFields[i].word != i) return false;
  }
  return std::size(kFields) == kWords;
}
static_assert(InOrder(), "kFields names each word once, in order");

// The input ring's offset in bytes.
inline constexpr std::size_t kRing = 4 * kWords;

// The page's module, web/site/host.js.
std::string PageModule();

}  // namespace wb::host_words

#endif  // WB_CONSOLE_HOST_H_
