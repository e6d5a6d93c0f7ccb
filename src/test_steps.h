// For the tests of the teaching view: its lines dropped, and its events
// caught.
#ifndef WB_TEST_STEPS_H_
#define WB_TEST_STEPS_H_

#include <string>
#include <string_view>
#include <vector>

#include "steps.h"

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

// Sets a listener for as long as it lives.
class ListenerSet {
 public:
  explicit ListenerSet(StepListener* listener) { SetStepListener(listener); }
  ~ListenerSet() { SetStepListener(nullptr); }
  ListenerSet(const ListenerSet&) = delete;
  ListenerSet& operator=(const ListenerSet&) = delete;
};

}  // namespace wb::test

#endif  // WB_TEST_STEPS_H_
