// Running the built program as a user would, for the tests: started as a
// launch says (launch.h), fed its input, watched, and its output,
// status and peak memory collected once it has ended.
#ifndef WB_TESTING_PROCESS_H_
#define WB_TESTING_PROCESS_H_

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "testing/launch.h"

namespace wb::test {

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
// terminal, unless the launch says otherwise) and waits for it to end;
// standard output and error go to files unless the launch says otherwise.
// Throws "cannot start ...: reason" when the program (or the wrapper)
// cannot be started as asked, rather than report a run that never was. On
// Linux the run is watched (WatchProgram, watchdog.h): a program that
// hangs is ended, and RunProgram throws, saying where the dialogue stood and
// what its threads were waiting in.
Run RunProgram(const std::vector<Piece>& input, const Launch& launch = {});
inline Run RunProgram(const std::string& input, const Launch& launch = {}) {
  return RunProgram(std::vector<Piece>{{input}}, launch);
}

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
  Launch launch;
};

// The shortages the tests can make here: one CPU, and no thread at all but
// under an emulator, which needs threads of its own to start the program.
inline std::vector<ThreadShortage> ThreadShortages() {
  ThreadShortage one_cpu{"one CPU", {}};
  one_cpu.launch.one_cpu = true;
  std::vector<ThreadShortage> shortages{one_cpu};
  if (!Emulated()) {
    ThreadShortage none{"no thread to be had", {}};
    none.launch.no_threads = true;
    shortages.push_back(none);
  }
  return shortages;
}
#endif

// A standard stream that fails, and what the program says of it.
struct StreamFault {
  const char* name;
  Launch launch;
  const char* message;  // after "wyszukiwanie_binarne: "
};

// The faults the tests can make here: Windows has no /dev/full, nor closed
// streams, nor directories to read.
inline std::vector<StreamFault> StreamFaults() {
  using In = Launch::In;
  using Out = Launch::Out;
  const auto fault = [](const char* name, In in, Out out,
                        const char* message) {
    StreamFault f{name, {}, message};
    f.launch.in = in;
    f.launch.out = out;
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

}  // namespace wb::test

#endif  // WB_TESTING_PROCESS_H_
