/*
 * Creates a uniquely named file on construction and deletes it on destruction, with text written
 * and read back through separate binary streams on its path.
 */
#include "testing/temp_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wb::test {

#if defined(_WIN32)
TempFile::TempFile() {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  // A unique number of 0 makes Windows create the file as well as name it.
  if (GetTempPathA(MAX_PATH, folder) == 0 ||
      GetTempFileNameA(folder, "wb", 0, path) == 0) {
    throw std::runtime_error("no temporary file");
  }
  path_ = path;
}

TempFile::~TempFile() { DeleteFileA(path_.c_str()); }
#else
TempFile::TempFile() {
  std::string name = "/tmp/wb_test_XXXXXX";
  // mkostemp overwrites the X's in place, so the name is final only after this call.
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("no temporary file");
  path_ = name;
}

TempFile::~TempFile() {
  close(fd_);
  unlink(path_.c_str());
}
#endif

// Once the delegated constructor has finished, a throw here still runs the destructor, which
// removes the file.
TempFile::TempFile(std::string_view text) : TempFile() {
  std::ofstream file(path_, std::ios::binary);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!file.flush()) throw std::runtime_error("cannot write " + path_);
}

std::string TempFile::Contents() const {
  std::ifstream in(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace wb::test
