#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "testing/process.h"
#include "testing/temp_file.h"

namespace wb::test {
namespace {

// An inheritable handle on `path`, for the child's standard streams.
HANDLE Open(const char* path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE handle = CreateFileA(
      path, write ? GENERIC_WRITE : GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
      write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open");
  return handle;
}

// The input: the pieces in a file.
void MakeInput(const std::vector<Piece>& input, const TempFile& file) {
  std::ofstream out(file.path(), std::ios::binary);
  for (const Piece& piece : input) {
    for (std::size_t i = 0; i < piece.times; ++i) out << piece.text;
  }
}

// The program's command line: the command's words quoted, then its
// arguments.
std::string CommandLine(const Launch& launch) {
  std::string line;
  for (const std::string& word : launch.command) {
    line += (line.empty() ? "\"" : " \"") + word + "\"";
  }
  for (const std::string& arg : launch.args) line += " " + arg;
  return line;
}

// Wine, not the program, now and then fails to bring a new process up when
// the machine is busy: CreateProcess fails with ERROR_INTERNAL_ERROR, or the
// process hangs before it runs a line of ours. The program's first act is
// to write, so a process that has written nothing after kStartBound has not
// started, and is started again, up to kStarts times in all. A program that
// started and then hung or failed is reported as it is.
constexpr DWORD kStartBound = 30'000;  // ms
constexpr int kStarts = 4;

// One start of the program, with its streams from `in_path` to the files
// `out` and `err`: its process, or none when Wine failed to bring it up and
// it may be started again. Throws when it cannot be started at all.
std::optional<PROCESS_INFORMATION> Start(const Launch& launch,
                                         const char* in_path,
                                         const TempFile& out,
                                         const TempFile& err, int start) {
  const HANDLE in_handle = Open(in_path, false);
  HANDLE out_handle;
  if (launch.out == Launch::Out::kBrokenPipe) {
    // A pipe whose reader is gone before the program writes.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader;
    if (!CreatePipe(&reader, &out_handle, &inherit, 0)) {
      CloseHandle(in_handle);
      throw std::runtime_error("cannot make a pipe");
    }
    CloseHandle(reader);
  } else {
    out_handle = Open(out.path().c_str(), true);
  }
  const HANDLE err_handle = Open(err.path().c_str(), true);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_handle;
  startup.hStdOutput = out_handle;
  startup.hStdError = err_handle;
  PROCESS_INFORMATION process{};
  std::string command = CommandLine(launch);
  const bool started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                     nullptr, nullptr, &startup, &process);
  const DWORD error = started ? 0 : GetLastError();
  CloseHandle(in_handle);
  CloseHandle(out_handle);
  CloseHandle(err_handle);
  if (!started) {
    if (error == ERROR_INTERNAL_ERROR && start < kStarts) {
      std::fprintf(stderr, "RunProgram: error %lu at start, starting again\n",
                   error);
      return std::nullopt;
    }
    throw std::runtime_error("cannot start " + launch.command.front() +
                             ": error " + std::to_string(error));
  }
  if (WaitForSingleObject(process.hProcess, kStartBound) == WAIT_TIMEOUT &&
      out.Contents().empty() && err.Contents().empty()) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (start < kStarts) {
      std::fprintf(stderr,
                   "RunProgram: nothing written in %lu s, starting again\n",
                   kStartBound / 1000);
      return std::nullopt;
    }
    throw std::runtime_error("cannot start " + launch.command.front() +
                             ": it wrote nothing in " +
                             std::to_string(kStartBound / 1000) + " s, " +
                             std::to_string(kStarts) + " times over");
  }
  return process;
}

// Once the program has ended: its streams, status and peak memory.
Run Collect(const PROCESS_INFORMATION& process, const TempFile& out,
            const TempFile& err) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  Run run;
  run.out = out.Contents();
  run.err = err.Contents();
  run.status = static_cast<int>(code);
  run.peak_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  return run;
}

}  // namespace

Run RunProgram(const std::vector<Piece>& input, const Launch& launch) {
  using In = Launch::In;
  using Out = Launch::Out;
  const bool in_ok = launch.in == In::kFile || launch.in == In::kNull;
  const bool out_ok =
      launch.out == Out::kFile || launch.out == Out::kBrokenPipe;
  if (!in_ok || !out_ok || launch.err != Out::kFile) {
    throw std::runtime_error("no such standard stream on Windows");
  }
  const TempFile in;
  MakeInput(input, in);
  const char* in_path =
      launch.in_path.empty() ? in.path().c_str() : launch.in_path.c_str();
  if (launch.in == In::kNull) in_path = "NUL";
  for (int start = 1;; ++start) {
    const TempFile out, err;
    if (const std::optional<PROCESS_INFORMATION> process =
            Start(launch, in_path, out, err, start)) {
      return Collect(*process, out, err);
    }
  }
}

}  // namespace wb::test
