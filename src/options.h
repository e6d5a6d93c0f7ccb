// The command line: --help, --version and --kroki, each as the one argument
// (on Windows also /? for help). Anything else is ignored and the dialogue
// runs.
#ifndef WB_OPTIONS_H_
#define WB_OPTIONS_H_

#include <optional>

namespace wb {

// Writes the help or the version to standard output when the command line
// asks for one, and returns the exit status: 0, or 1 after a write error,
// which it reports. Nothing when the dialogue should run.
std::optional<int> RunOption(int argc, const char* const* argv);

// Whether the command line asks for the dialogue with its steps shown.
bool StepsAsked(int argc, const char* const* argv);

}  // namespace wb

#endif  // WB_OPTIONS_H_
