// WebAssembly under Node starts no process: the tests that run the program
// start it from the native test driver instead (web/test.sh).
#include <stdexcept>

#include "test_process.h"

namespace wb::test {

Run RunProgram(const std::vector<Piece>&, Plumbing) {
  throw std::runtime_error(
      "cannot start the program: WebAssembly starts no process");
}

}  // namespace wb::test
