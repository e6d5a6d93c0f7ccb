// Input for the tests of the reader and the decoding: text handed out a
// few bytes at a time, and the tokens read from it.
#ifndef WB_TEST_INPUT_H_
#define WB_TEST_INPUT_H_

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "token.h"

namespace wb::test {

// Hands out its text a few bytes at a time, as a pipe or a terminal does,
// so that tokens straddle the reader's blocks.
class ChunkBuf : public std::streambuf {
 public:
  ChunkBuf(std::string text, std::size_t chunk)
      : text_(std::move(text)), chunk_(chunk) {
    setg(text_.data(), text_.data(), text_.data());
  }

 protected:
  int_type underflow() override {
    char* const end = text_.data() + text_.size();
    if (egptr() == end) return traits_type::eof();
    setg(eback(), egptr(), std::min(egptr() + chunk_, end));
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string text_;
  std::size_t chunk_;
};

// Every token of `in`, numbers as their value and junk as "?excerpt", with
// "..." after a cut one.
inline std::vector<std::string> Tokens(std::streambuf& in) {
  std::vector<std::string> out;
  TokenReader reader(in);
  for (Token t = reader.Next(); t.kind != Token::Kind::kEnd;
       t = reader.Next()) {
    if (t.kind == Token::Kind::kNumber) {
      out.push_back(std::to_string(t.value));
    } else {
      out.emplace_back("?").append(t.text()).append(t.cut ? "..." : "");
    }
  }
  return out;
}

inline std::vector<std::string> Tokens(const std::string& input) {
  std::stringbuf in(input);
  return Tokens(in);
}

}  // namespace wb::test

#endif  // WB_TEST_INPUT_H_
