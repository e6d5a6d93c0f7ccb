// A file of the test's own: made in the system's temporary folder and
// removed when this is, also when a failed ASSERT ends the test early.
#ifndef WB_TESTING_TEMP_FILE_H_
#define WB_TESTING_TEMP_FILE_H_

#include <string>
#include <string_view>

namespace wb::test {

class TempFile {
 public:
  // An empty file; throws std::runtime_error when none can be made.
  TempFile();
  // A file that holds `text`.
  explicit TempFile(std::string_view text);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }
  // What the file holds now.
  std::string Contents() const;
#if !defined(_WIN32)
  // The descriptor it was made with, open for reading and writing and
  // closed on exec: a child gets the file as a standard stream only where
  // it is put in place.
  int fd() const { return fd_; }
#endif

 private:
  std::string path_;
#if !defined(_WIN32)
  int fd_ = -1;
#endif
};

}  // namespace wb::test

#endif  // WB_TESTING_TEMP_FILE_H_
