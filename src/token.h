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
  char excerpt[kExcerptSize] = {};
  std::size_t excerpt_size = 0;
  bool cut = false;  // the token was longer than the excerpt

  std::string_view text() const { return {excerpt, excerpt_size}; }
};

// Skips white space (space, tab, LF, CR, VT, FF), then takes one token.
// A number is an optional sign and decimal digits, nothing else, with a
// value that fits a signed 32-bit integer; any other token is junk. The
// white space after the token stays in the stream for the next read.
Token ReadToken(std::streambuf& in);

// The next number in the stream, skipping each junk token with a message;
// nothing once the input has ended.
std::optional<std::int32_t> ReadNumber(std::streambuf& in);

}  // namespace wb

#endif  // WB_TOKEN_H_
