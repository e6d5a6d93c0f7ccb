#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "test_process.h"

namespace wb::testing {
namespace {

// A file that is gone when this is.
class TempFile {
 public:
  TempFile() {
    fd_ = mkstemp(path_);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
  }
  ~TempFile() {
    close(fd_);
    unlink(path_);
  }
  int fd() const { return fd_; }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  char path_[32] = "/tmp/wb_test_XXXXXX";
  int fd_;
};

}  // namespace

Run RunProgram(const std::string& input) {
  TempFile in, out, err;
  if (write(in.fd(), input.data(), input.size()) !=
      static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("cannot write the input file");
  }
  lseek(in.fd(), 0, SEEK_SET);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in.fd(), STDIN_FILENO);
    dup2(out.fd(), STDOUT_FILENO);
    dup2(err.fd(), STDERR_FILENO);
    execl(WB_PROGRAM, WB_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  Run run;
  run.out = out.Contents();
  run.err = err.Contents();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace wb::testing
