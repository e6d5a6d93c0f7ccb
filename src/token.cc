#include "token.h"

#include <string>

#include "diagnostics.h"

namespace wb {
namespace {

using Traits = std::streambuf::traits_type;

constexpr bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// Past this the magnitude fits no int32_t whatever the sign; accumulation
// stops there so that no count of digits can overflow it.
constexpr std::uint64_t kMagnitudeLimit = 2147483648u;

}  // namespace

Token ReadToken(std::streambuf& in) {
  Token token;
  int c = in.sgetc();
  while (c != Traits::eof() && IsSpace(c)) c = in.snextc();
  if (c == Traits::eof()) return token;

  auto keep = [&token](int ch) {
    if (token.excerpt_size < Token::kExcerptSize) {
      token.excerpt[token.excerpt_size++] = static_cast<char>(ch);
    } else {
      token.cut = true;
    }
  };
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    keep(c);
    c = in.snextc();
  }
  bool all_digits = true;
  std::size_t digits = 0;
  std::uint64_t magnitude = 0;
  while (c != Traits::eof() && !IsSpace(c)) {
    keep(c);
    const unsigned digit = static_cast<unsigned>(c) - '0';
    if (digit < 10) {
      ++digits;
      if (magnitude <= kMagnitudeLimit) magnitude = magnitude * 10 + digit;
    } else {
      all_digits = false;
    }
    c = in.snextc();
  }

  const std::uint64_t max = negative ? kMagnitudeLimit : kMagnitudeLimit - 1;
  if (all_digits && digits > 0 && magnitude <= max) {
    token.kind = Token::Kind::kNumber;
    token.value =
        negative
            ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
            : static_cast<std::int32_t>(magnitude);
  } else {
    token.kind = Token::Kind::kJunk;
  }
  return token;
}

std::optional<std::int32_t> ReadNumber(std::streambuf& in) {
  for (;;) {
    const Token token = ReadToken(in);
    switch (token.kind) {
      case Token::Kind::kNumber:
        return token.value;
      case Token::Kind::kEnd:
        return std::nullopt;
      case Token::Kind::kJunk:
        Report("pominieto " + Quote(token.text(), token.cut) +
               ": to nie jest liczba calkowita od -2147483648 do 2147483647");
        break;
    }
  }
}

}  // namespace wb
