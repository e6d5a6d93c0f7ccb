// Standard input and output through stream buffers of the program's own,
// where the standard library's would throw on a read error or let a write
// error pass for success.
#ifndef WB_STREAMS_H_
#define WB_STREAMS_H_

#include <cstddef>
#include <cstdint>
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

// The input as the reader takes it, from the bytes `raw` hands out. A
// byte-order mark at the very start is not data: UTF-8's is dropped, and
// after UTF-16's (Notepad's "Unicode", PowerShell 5's redirection), in either
// byte order, the text is turned into UTF-8, so that the reader sees what the
// same text saved as UTF-8 gives. A lone surrogate or an odd byte at the end
// becomes U+FFFD, which is junk like any character beyond ASCII. Like the
// reader, it asks `raw` for more only when it has nothing left to hand out.
class TextInput : public std::streambuf {
 public:
  explicit TextInput(std::streambuf& raw) : raw_(raw) {}

 protected:
  int_type underflow() override;

 private:
  enum class Encoding { kUnknown, kBytes, kUtf16Le, kUtf16Be };

  void ReadMark();
  // Decodes what raw_ has; the bytes made, 0 at the end of the input.
  std::size_t DecodeUtf16();
  void Put(char32_t c, std::size_t& size);

  static constexpr std::size_t kRawSize = 8192;

  std::streambuf& raw_;
  Encoding encoding_ = Encoding::kUnknown;
  bool ended_ = false;
  bool has_odd_ = false;  // a code unit's first byte, waiting for its second
  unsigned char odd_ = 0;
  char16_t high_ = 0;  // a high surrogate, waiting for its low one
  unsigned char raw_block_[kRawSize];
  // Each code unit makes at most three bytes of UTF-8; a surrogate held over
  // and the two U+FFFD at the end, a few more.
  char block_[3 * (kRawSize / 2 + 1) + 16];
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
  TextInput text_{in_};
  OutputBuffer out_;
  std::streambuf* old_in_;
  std::streambuf* old_out_;
};

// Flushes standard output. On a write error, says so on standard error
// ("blad zapisu: " and the reason) and returns false; the caller stops.
bool FlushOutput();

}  // namespace wb

#endif  // WB_STREAMS_H_
