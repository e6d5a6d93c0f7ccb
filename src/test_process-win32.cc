#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "test_process.h"

namespace wb::test {
namespace {

// A file that is gone when this is.
class TempFile {
 public:
  TempFile() {
    char folder[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0 ||
        GetTempFileNameA(folder, "wb", 0, path_) == 0) {
      throw std::runtime_error("no temporary file");
    }
  }
  ~TempFile() { DeleteFileA(path_); }
  const char* path() const { return path_; }
  std::string Contents() const { return ReadFile(path_); }

 private:
  char path_[MAX_PATH];
};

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

}  // namespace

// Wine, not the program, now and then fails to bring a new process up when
// the machine is busy: CreateProcess fails with ERROR_INTERNAL_ERROR, or the
// process hangs before it runs a line of ours. The program's first act is
// to write, so a process that has written nothing after kStartBound has not
// started, and is started again, up to kStarts times in all. A program that
// started and then hung or failed is reported as it is.
constexpr DWORD kStartBound = 30'000;  // ms
constexpr int kStarts = 4;

Run RunProgram(const std::vector<Piece>& input, Plumbing plumbing) {
  const bool in_ok =
      plumbing.in == Plumbing::In::kFile || plumbing.in == Plumbing::In::kNull;
  const bool out_ok = plumbing.out == Plumbing::Out::kFile ||
                      plumbing.out == Plumbing::Out::kBrokenPipe;
  if (!in_ok || !out_ok) {
    throw std::runtime_error("no such standard stream on Windows");
  }
  TempFile in;
  {
    std::ofstream file(in.path(), std::ios::binary);
    for (const Piece& piece : input) {
      for (std::size_t i = 0; i < piece.times; ++i) file << piece.text;
    }
  }
  const char* in_path =
      plumbing.in_path.empty() ? in.path() : plumbing.in_path.c_str();
  if (plumbing.in == Plumbing::In::kNull) in_path = "NUL";
  std::string command = "\"" WB_PROGRAM "\"";
  for (const std::string& arg : plumbing.args) command += " " + arg;

  for (int start = 1;; ++start) {
    TempFile out, err;
    const HANDLE in_handle = Open(in_path, false);
    HANDLE out_handle;
    if (plumbing.out == Plumbing::Out::kBrokenPipe) {
      // A pipe whose reader is gone before the program writes.
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      HANDLE reader;
      if (!CreatePipe(&reader, &out_handle, &inherit, 0)) {
        throw std::runtime_error("cannot make a pipe");
      }
      CloseHandle(reader);
    } else {
      out_handle = Open(out.path(), true);
    }
    const HANDLE err_handle = Open(err.path(), true);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_handle;
    startup.hStdOutput = out_handle;
    startup.hStdError = err_handle;
    PROCESS_INFORMATION process{};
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
        continue;
      }
      throw std::runtime_error("cannot start " WB_PROGRAM ": error " +
                               std::to_string(error));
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
        continue;
      }
      throw std::runtime_error("cannot start " WB_PROGRAM
                               ": it wrote nothing in " +
                               std::to_string(kStartBound / 1000) + " s, " +
                               std::to_string(kStarts) + " times over");
    }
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
}

}  // namespace wb::test
