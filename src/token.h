// Splitting standard input into white-space separated tokens and telling
// which of them are numbers.
#ifndef WB_TOKEN_H_
#define WB_TOKEN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string_view>

namespace wb {

struct Token {
  enum class Kind { kNumber, kJunk, kEnd };

  // A token of any length costs this much: only its start is kept, to be
  // named in a message.
  static constexpr std::size_t kExcerptSize = 40;

  Kind kind = Kind::kEnd;
  std::int32_t value = 0;  // for kNumber
  char excerpt[kExcerptSize];
  std::size_t excerpt_size = 0;
  bool cut = false;  // the token was longer than the excerpt

  std::string_view text() const { return {excerpt, excerpt_size}; }
};

// Reads tokens from a stream buffer a block at a time, which is several
// times faster than a call per byte. The bytes it has taken but not used go
// back to the stream buffer when it is destroyed, so the next reader of the
// stream starts right after the last token, at the white space that ended
// it. It asks the stream for more only when it needs more to finish a token,
// so on a terminal it never waits for a line it does not need.
class TokenReader {
 public:
  explicit TokenReader(std::streambuf& in) : in_(in) {}
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;
  ~TokenReader();

  // Skips white space (space, tab, LF, CR, VT, FF), then takes one token. A
  // number is an optional sign and decimal digits, nothing else, with a
  // value that fits a signed 32-bit integer; any other token is junk.
  Token Next();

  // The next number, skipping each junk token with a message; nothing once
  // the input has ended.
  std::optional<std::int32_t> NextNumber();

 private:
  // Takes what the stream buffer holds, waiting for input only when it
  // holds nothing; false at the end of the input.
  bool Refill();

  std::streambuf& in_;
  char block_[8192];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// One number from `in`, for a reader that needs no more.
std::optional<std::int32_t> ReadNumber(std::streambuf& in);

}  // namespace wb

#endif  // WB_TOKEN_H_
