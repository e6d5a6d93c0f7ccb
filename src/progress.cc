/*
 * Decides when a long task gets a progress line and in which form. Update weighs the time since
 * construction against the share done, stays silent until the whole task looks long enough, then
 * redraws at spaced intervals. Drawing an empty text erases the line, and shown_ records whether
 * one stands, so the destructor erases only what was drawn.
 */
#include "progress.h"

#include <iostream>

#include "console/console.h"
#include "diagnostics.h"

namespace wb {

Progress::Progress(std::string_view task, bool enabled, Timing timing,
                   std::size_t (*columns)())
    : task_(task),
      enabled_(enabled),
      timing_(timing),
      columns_(columns ? columns : StderrColumns),
      start_(Clock::now()) {}

Progress::~Progress() {
  if (shown_) DrawProgressLine("");
}

void Progress::Update(std::size_t done, std::size_t total) {
  if (!enabled_ || done == 0 || total == 0) return;
  const Clock::time_point now = Clock::now();
  if (!shown_) {
    const Clock::duration spent = now - start_;
    if (spent < timing_.first_look) return;
    const double share = static_cast<double>(done) / static_cast<double>(total);
    // Time spent over share done estimates the whole task: with the limit at 1 s, 300 ms at 20%
    // gives 1.5 s and shows, at 50% 0.6 s and does not.
    if (std::chrono::duration<double>(spent) / share < timing_.worth_showing) {
      return;
    }
    std::cout.flush();
  } else if (now - shown_at_ < timing_.between_updates) {
    return;
  }
  shown_at_ = now;
  // The longest form that fits short of the last column, where some
  // terminals wrap at once; the width is asked each time, since the window
  // may change meanwhile.
  const std::string share = std::to_string(done * 100 / total) + "%";
  const std::string task = task_ + " " + share;
  const std::size_t columns = columns_();
  std::string text;
  for (const std::string& form :
       {std::string(kProgramName) + ": " + task, task, share}) {
    if (columns == 0 || form.size() < columns) {
      text = form;
      break;
    }
  }
  if (text.empty()) {
    if (shown_) DrawProgressLine("");
    // The next call then goes through the first-look tests again, not the interval.
    shown_ = false;
    return;
  }
  DrawProgressLine(text);
  shown_ = true;
}

}  // namespace wb
