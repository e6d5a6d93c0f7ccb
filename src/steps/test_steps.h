// For the tests of the teaching view: its lines dropped, the words that
// vary from run to run taken out, and its events caught.
#ifndef WB_STEPS_TEST_STEPS_H_
#define WB_STEPS_TEST_STEPS_H_

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "steps/steps.h"

namespace wb::test {

// The dialogue less its step lines.
inline std::string WithoutSteps(std::string_view dialogue) {
  std::string plain;
  plain.reserve(dialogue.size());
  while (!dialogue.empty()) {
    const std::size_t end = dialogue.find('\n');
    const std::size_t size =
        end == std::string_view::npos ? dialogue.size() : end + 1;
    const std::string_view line = dialogue.substr(0, size);
    if (!line.starts_with(kStepLead)) plain.append(line);
    dialogue.remove_prefix(size);
  }
  return plain;
}

// The sort's own time, and the kernel this processor runs, vary; so does
// whether a clock that ticks in microseconds (Node's, now and then) could
// measure the sort at all.
inline std::string WithoutTime(const std::string& text) {
  // The time's lines, which vary from run to run and with the kernel and
  // the clock, with the console's leads where they have them.
  static const std::regex time(
      "czas sortowania: (za krotki dla zegara, ktory tyka tu co [0-9]+ "
      "(ns|us|ms)|[^\n]*(\n(\\| )?(na jedno porownanie|\\(przy tak malym n|"
      "zmierzono szybka wersje|\\(wersja sortowania dla|\\(przy tylu "
      "liczbach)[^\n]*)+)");
  return std::regex_replace(text, time, "czas sortowania: T");
}

// Sets a listener for as long as it lives.
class ListenerSet {
 public:
  explicit ListenerSet(StepListener* listener) { SetStepListener(listener); }
  ~ListenerSet() { SetStepListener(nullptr); }
  ListenerSet(const ListenerSet&) = delete;
  ListenerSet& operator=(const ListenerSet&) = delete;
};

}  // namespace wb::test

#endif  // WB_STEPS_TEST_STEPS_H_
