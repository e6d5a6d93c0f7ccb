// Running the built program as a user would, for the tests.
#ifndef WB_TEST_PROCESS_H_
#define WB_TEST_PROCESS_H_

#include <string>

namespace wb::testing {

struct Run {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal number
};

// Runs the program with `input` as standard input (a file, not a terminal)
// and waits for it to end.
Run RunProgram(const std::string& input);

}  // namespace wb::testing

#endif  // WB_TEST_PROCESS_H_
