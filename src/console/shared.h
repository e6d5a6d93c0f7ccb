// What console.cc gives the platforms' sources (console-<platform>.cc) that
// draw the progress line on a terminal which takes escape sequences: POSIX's,
// and Windows' where standard error is no console. The page draws its own
// (console-web.cc), which it reads back from the line's carriage return.
#ifndef WB_CONSOLE_SHARED_H_
#define WB_CONSOLE_SHARED_H_

#include <string>
#include <string_view>

namespace wb::platform {

// Erases the cursor's row, then from its second column to the end of the
// screen: the rows below are the line's own when the terminal rewrapped it.
// (From the first column of the top row, tmux would take it for clearing the
// screen and keep a copy in its history.) Ends at the row's start.
inline constexpr std::string_view kEraseLine = "\r\033[K\033[C\033[J\r";

// What draws `text` as a progress line on a terminal: the erase, then the
// text and a return to the row's start; the erase alone for empty text.
std::string ProgressLineBytes(std::string_view text);

}  // namespace wb::platform

#endif  // WB_CONSOLE_SHARED_H_
