// Running the built program as a user would, for the tests.
#ifndef WB_TEST_PROCESS_H_
#define WB_TEST_PROCESS_H_

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__linux__)
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#endif

namespace wb::test {

// Where the program's standard streams lead.
struct Plumbing {
  // kNull: the null device, a character device that is no terminal.
  enum class In { kFile, kNull, kClosed, kDirectory };
  enum class Out { kFile, kFull, kClosed, kBrokenPipe };
  In in = In::kFile;
  Out out = Out::kFile;
  // For In::kFile: this file instead of the input pieces, for inputs too big
  // to hold.
  std::string in_path;
  // POSIX only: the program may run on one CPU, or may start no thread
  // (see ForbidThreads).
  bool one_cpu = false;
  bool no_threads = false;
  // POSIX only: standard input and output are pipes left non-blocking, as a
  // parent may hand them over; the test writes each piece of the input
  // after a pause and reads the output slowly, so that the program finds
  // them empty and full.
  bool nonblocking_pipes = false;
  // POSIX only: standard output is a file that may grow to this many bytes
  // and no further (0: no limit), so that a write fails part way.
  std::size_t out_limit = 0;
  // The program's arguments.
  std::vector<std::string> args;
};

struct Run {
  std::string out;    // standard output, byte for byte
  std::string err;    // standard error
  int status = -1;    // exit status, or 128 + signal number
  long peak_kib = 0;  // peak resident memory
  // POSIX only: how many bytes of the input pieces the program read; -1
  // when unknown.
  long long in_read = -1;
};

// A part of standard input: `text`, `times` over. Huge inputs are written
// piece by piece, so that the test itself stays small: the peak memory of a
// forked child counts what it shared with its parent before exec.
struct Piece {
  std::string text;
  std::size_t times = 1;
};

// Runs the program with the pieces as standard input (a file, not a
// terminal) and waits for it to end. A wrapper command named by
// WB_TEST_WRAPPER (say "valgrind -q --error-exitcode=99") runs it instead,
// when set. Throws "cannot start ...: reason" when the program (or the
// wrapper) cannot be started as asked, rather than report a run that never
// was. On Linux, a program (with whatever it started) that takes no
// processor time for a minute hangs, as does one whose threads all sleep
// for a minute but one that turns alone, or spend it mostly in the system
// (see Watchdog): it is ended, and RunProgram throws, saying where the
// dialogue stood and what its threads were waiting in.
Run RunProgram(const std::vector<Piece>& input, Plumbing plumbing = {});
inline Run RunProgram(const std::string& input, Plumbing plumbing = {}) {
  return RunProgram(std::vector<Piece>{{input}}, plumbing);
}

#if defined(__linux__)
// Ends a program the test started, with whatever it started, once they
// have all taken no processor time for a minute, or, in the program's own
// threads, one alone has while the others slept, or they have spent the
// minute mostly in the system, as RunProgram's runs are ended; for the
// tests that start it otherwise (on a terminal).
class Watchdog {
 public:
  // `name`: the program, as the verdict names it; `written`, if given:
  // what it has written to standard output so far, to say where the
  // dialogue stood. `own_threads`: the threads are the program's own, not
  // an emulator's or Node's, whose threads of their own may sleep for good
  // beside one that works, and whose time goes elsewhere: one of them that
  // turns alone for a minute while the others sleep hangs too, as do
  // threads that spend a minute mostly in the system.
  Watchdog(pid_t pid, std::string name,
           std::function<std::string()> written = nullptr,
           bool own_threads = false);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog();

  // Once the program has ended, before it is reaped (so that its pid
  // names no other process meanwhile): why the watchdog ended it, or "".
  std::string End();

 private:
  static constexpr std::chrono::seconds kQuiet{60};

  void Watch();

  const pid_t pid_;
  const std::string name_;
  const std::function<std::string()> written_;
  const bool own_threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::string verdict_;
  std::thread thread_;  // last: it starts once the rest is there
};

// Kills `root` and every process it started, and theirs.
void EndProcessTree(pid_t root);
#endif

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
#endif

// Whether the program runs under an emulator (qemu) for the tests.
inline bool Emulated() {
  const char* wrapper = std::getenv("WB_TEST_WRAPPER");
  return wrapper != nullptr &&
         std::string_view(wrapper).find("qemu") != std::string_view::npos;
}

#if !defined(_WIN32)
// A system that gives the program fewer threads than its sort would take.
struct ThreadShortage {
  const char* name;
  Plumbing plumbing;
};

// The shortages the tests can make here: one CPU, and no thread at all but
// under an emulator, which needs threads of its own to start the program.
inline std::vector<ThreadShortage> ThreadShortages() {
  ThreadShortage one_cpu{"one CPU", {}};
  one_cpu.plumbing.one_cpu = true;
  std::vector<ThreadShortage> shortages{one_cpu};
  if (!Emulated()) {
    ThreadShortage none{"no thread to be had", {}};
    none.plumbing.no_threads = true;
    shortages.push_back(none);
  }
  return shortages;
}
#endif

// A standard stream that fails, and what the program says of it.
struct StreamFault {
  const char* name;
  Plumbing plumbing;
  const char* message;  // after "wyszukiwanie_binarne: "
};

// The faults the tests can make here: Windows has no /dev/full, nor closed
// streams, nor directories to read.
inline std::vector<StreamFault> StreamFaults() {
  using In = Plumbing::In;
  using Out = Plumbing::Out;
  const auto fault = [](const char* name, In in, Out out,
                        const char* message) {
    StreamFault f{name, {}, message};
    f.plumbing.in = in;
    f.plumbing.out = out;
    return f;
  };
  return {
      fault("input from the null device", In::kNull, Out::kFile,
            "dane skonczyly sie przed zerem"),
#if !defined(_WIN32)
      fault("input closed", In::kClosed, Out::kFile,
            "dane skonczyly sie przed zerem"),
      fault("input is a directory", In::kDirectory, Out::kFile,
            "dane skonczyly sie przed zerem"),
      fault("output full", In::kFile, Out::kFull,
            "blad zapisu: brak miejsca na urzadzeniu"),
      fault("output closed", In::kFile, Out::kClosed,
            "blad zapisu: wyjscie jest zamkniete"),
#endif
      // On POSIX with SIGPIPE ignored, which Windows does not have.
      fault("reader gone", In::kFile, Out::kBrokenPipe,
            "blad zapisu: odbiorca zamknal potok"),
  };
}

// The text as the platform writes it: Windows ends lines with CR LF on a
// stream in text mode.
inline std::string Native(std::string text) {
#if defined(_WIN32)
  for (std::size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + 2)) {
    text.insert(at, 1, '\r');
  }
#endif
  return text;
}

// The dialogue's standard output, with the two listings and the report (the
// last line, or nothing when no sought value came).
inline std::string Dialogue(const std::string& listing,
                            const std::string& sorted,
                            const std::string& report) {
  return Native(
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n"
      "Wprowadzone liczby\n" +
      listing + "\nWprowadzone liczby po posortowaniu\n" + sorted +
      "\nPodaj liczbe do wyszukania:\n" + report);
}

// The whole of a file, for the runners.
inline std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace wb::test

#endif  // WB_TEST_PROCESS_H_
