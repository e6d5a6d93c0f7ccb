// Standard input and output through stream buffers of the program's own,
// where the standard library's would throw on a read error or let a write
// error pass for success.
#ifndef WB_STREAMS_H_
#define WB_STREAMS_H_

#include <streambuf>

namespace wb {

// Standard input, a block at a time; a read error ends it like end of file.
// The end is final: a terminal reports it once for each Ctrl-D, and a user
// who pressed it once has said that the input is over.
class InputBuffer : public std::streambuf {
 protected:
  int_type underflow() override;

 private:
  char block_[64 * 1024];
  bool ended_ = false;
};

// Standard output, a block at a time. The first write error is kept, and
// everything after it is refused, so that the stream fails from then on.
class OutputBuffer : public std::streambuf {
 public:
  OutputBuffer();
  int error() const { return error_; }  // errno value, 0 while none

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  char block_[64 * 1024];
  int error_ = 0;
};

// Puts the buffers in place of std::cin's and std::cout's for its lifetime
// and flushes at the end. One lives in main.
class StandardStreams {
 public:
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
  ~StandardStreams();

 private:
  InputBuffer in_;
  OutputBuffer out_;
  std::streambuf* old_in_;
  std::streambuf* old_out_;
};

// Flushes standard output. On a write error, says so on standard error
// ("blad zapisu: " and the reason) and returns false; the caller stops.
bool FlushOutput();

}  // namespace wb

#endif  // WB_STREAMS_H_
