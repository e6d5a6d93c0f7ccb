// How a test starts the program: its command, where its standard streams
// lead, and what the system allows it. One description for the program run
// to its end (RunProgram, process.h) and on a terminal (TerminalRun,
// terminal.h), and on POSIX one way to start it so.
#ifndef WB_TESTING_LAUNCH_H_
#define WB_TESTING_LAUNCH_H_

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/types.h>

#include "testing/temp_file.h"
#endif

namespace wb::test {

// The words that start the program: a wrapper's, when WB_TEST_WRAPPER names
// one (say "valgrind -q --error-exitcode=99"), then the program.
inline std::vector<std::string> ProgramCommand() {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("WB_TEST_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.push_back(WB_PROGRAM);
  return words;
}

struct Launch {
  // Where standard input comes from.
  enum class In {
    kFile,      // RunProgram's input pieces, or the file `in_path`
    kTerminal,  // TerminalRun's terminal
    // The null device: a character device that is no terminal.
    kNull,
    kClosed,     // POSIX only
    kDirectory,  // POSIX only: a stream that cannot be read
    // POSIX, RunProgram only, with Out::kPipe: a pipe the test writes each
    // piece of the input into only while the program waits with nothing of
    // it left.
    kPipe,
  };
  // Where standard output or standard error goes.
  enum class Out {
    // A file the test reads back: Run::out and Run::err, or TerminalRun's
    // Output() and Errors().
    kFile,
    kTerminal,  // TerminalRun's terminal
    kNull,      // the null device
    kFull,      // POSIX only: the full device (/dev/full)
    kClosed,    // POSIX only
    // Standard output only: a pipe the test reads, RunProgram only while
    // the program waits (see In::kPipe), TerminalRun when asked.
    kPipe,
    // Standard output only: a pipe whose reader has gone before the
    // program writes; SIGPIPE ignored, as with `trap '' PIPE`.
    kBrokenPipe,
  };

  // The program, and whatever it is started under.
  std::vector<std::string> command = ProgramCommand();
  // The program's arguments.
  std::vector<std::string> args;
  In in = In::kFile;
  // For In::kFile: this file instead of RunProgram's pieces, for inputs too
  // big to hold (TerminalRun, which has no pieces, needs it).
  std::string in_path;
  Out out = Out::kFile;
  Out err = Out::kFile;
  // POSIX only: the program may write files up to this many bytes and no
  // further (0: no limit), so that a write to Out::kFile fails part way.
  std::size_t out_limit = 0;
  // POSIX only: the program's ends of its pipes, and its terminal, left
  // non-blocking, as a parent may hand them over.
  bool nonblocking = false;
  // POSIX only: signals ignored when it starts, as a shell's `trap ''` or
  // nohup leaves them; and only those, whatever the test was started with.
  std::vector<int> ignored;
  // POSIX only: the program kept to one CPU (KeepToOneCpu), or refused
  // every thread it would start (ForbidThreads).
  bool one_cpu = false;
  bool no_threads = false;
  // TerminalRun only: the terminal's width, and the program started as a
  // shell starts a job, so that Ctrl-Z stops it.
  unsigned short columns = 80;
  bool job_control = false;

  // Whether the program runs under something else (a wrapper, an emulator,
  // Wine), whose threads are not the program's.
  bool Wrapped() const {
    return command.empty() || command.front() != WB_PROGRAM;
  }
};

// Every standard stream on the terminal, as TerminalRun starts the program
// unless told otherwise.
inline Launch OnTerminal() {
  Launch launch;
  launch.in = Launch::In::kTerminal;
  launch.out = Launch::Out::kTerminal;
  launch.err = Launch::Out::kTerminal;
  return launch;
}

#if !defined(_WIN32)
// Keeps the calling thread, and whatever it starts from now on, to one CPU:
// the one it runs on now, so that programs kept so by tests side by side
// spread over the machine. A program kept to one CPU runs as fast on a
// laptop as on a machine of 64, so a test can size its work by timing one
// thread. Returns 0, or the errno of the refusal; Linux only, elsewhere
// ENOSYS.
int KeepToOneCpu();

// For a process about to exec the program: from now on every new thread is
// refused as a process limit refuses it (EAGAIN), whoever runs the test and
// wherever the program stands; new processes are still allowed. Returns 0,
// or the errno of the step the system refused. Linux only; elsewhere ENOSYS.
int ForbidThreads();

// The program's standard streams as a launch wires them, opened before it
// starts: the program's ends, handed to it by StartProgram, and the test's
// own (the files it reads back, the pipes' other ends), kept until this
// goes. Every descriptor is closed on exec, so that the program gets its
// three streams and nothing more.
class Streams {
 public:
  // `input`: the file of RunProgram's pieces, for In::kFile without
  // in_path. Throws std::runtime_error when a stream cannot be made.
  Streams(const Launch& launch, int input);
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;
  ~Streams();

  // For StartProgram: the program's end of standard input, output or error
  // (0, 1, 2): -1 leaves it closed, kOnTerminal as the terminal put it.
  static constexpr int kOnTerminal = -2;
  int ProgramEnd(int stream) const { return program_[stream]; }
  // Once the program has its ends: the test's copies closed.
  void Handed();

  // For kPipe: the test's ends of standard input and output, -1 once
  // closed (or without a pipe).
  int InPipe() const { return in_pipe_; }
  int OutPipe() const { return out_pipe_; }
  void CloseInPipe();
  void CloseOutPipe();

  // For Out::kFile: what the program has written to standard output or
  // standard error.
  std::string Output() const;
  std::string Errors() const;

 private:
  int program_[3] = {-1, -1, -1};
  int in_pipe_ = -1;
  int out_pipe_ = -1;
  std::optional<TempFile> out_file_;
  std::optional<TempFile> err_file_;
};

// The processes StartProgram started: the child the test waits for, and the
// program: that child, or for Launch::job_control its own child, in a
// process group of its own.
struct Started {
  pid_t child = -1;
  pid_t program = -1;
};

// A pseudo-terminal's ends, for a program started on it: the program's,
// which becomes its controlling terminal, and the test's own.
struct TerminalEnds {
  int program = -1;
  int test = -1;
};

// Starts the program as `launch` says, with the streams' ends (then closes
// the test's copies of them) and, if given, `terminal` as its controlling
// terminal. Throws "cannot start ...: reason" when the program (or what it
// runs under) cannot be started as asked, the child then reaped, rather
// than leave a run that never was.
Started StartProgram(const Launch& launch, Streams& streams,
                     TerminalEnds terminal = {});
#endif

}  // namespace wb::test

#endif  // WB_TESTING_LAUNCH_H_
