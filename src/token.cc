#include "token.h"

#include <algorithm>
#include <array>
#include <string>

#include "diagnostics.h"

namespace wb {
namespace {

constexpr auto kSpaces = [] {
  std::array<bool, 256> table{};
  for (char c : {' ', '\t', '\n', '\r', '\v', '\f'}) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

constexpr bool IsSpace(char c) {
  return kSpaces[static_cast<unsigned char>(c)];
}

// Past this the magnitude fits no int32_t whatever the sign; accumulation
// stops there so that no count of digits can overflow it.
constexpr std::uint64_t kMagnitudeLimit = 2147483648u;

// Appends what still fits of `bytes` to the token's excerpt.
void Keep(Token& token, const char* bytes, std::size_t size) {
  const std::size_t room = Token::kExcerptSize - token.excerpt_size;
  const std::size_t kept = std::min(size, room);
  std::copy_n(bytes, kept, token.excerpt + token.excerpt_size);
  token.excerpt_size += kept;
}

}  // namespace

TokenReader::~TokenReader() {
  // The bytes came straight out of the stream buffer's own get area and
  // nothing was read since, so putting them back cannot fail for a buffered
  // stream; an unbuffered one was read a byte at a time and gets its byte
  // back through pbackfail.
  while (end_ > pos_) in_.sputbackc(block_[--end_]);
}

bool TokenReader::Refill() {
  using Traits = std::streambuf::traits_type;
  if (in_.sgetc() == Traits::eof()) return false;
  const std::streamsize buffered = std::clamp<std::streamsize>(
      in_.in_avail(), 1, static_cast<std::streamsize>(sizeof block_));
  pos_ = 0;
  end_ = static_cast<std::size_t>(in_.sgetn(block_, buffered));
  return end_ > 0;
}

Token TokenReader::Next() {
  // The loops work on local copies of pos_ and end_: a char load may alias
  // the members, which would make the compiler store and reload them for
  // every byte.
  Token token;
  for (;;) {
    std::size_t pos = pos_;
    const std::size_t end = end_;
    while (pos < end && IsSpace(block_[pos])) ++pos;
    pos_ = pos;
    if (pos < end) break;
    if (!Refill()) return token;
  }

  // The token runs from `start` in this block, and on through further
  // blocks if it does not end in this one. Only the excerpt of the parts
  // that leave the block is kept as it goes; the last part is kept only if
  // the token turns out to be junk.
  std::size_t start = pos_;
  const bool negative = block_[pos_] == '-';
  const bool has_sign = negative || block_[pos_] == '+';
  if (has_sign) ++pos_;
  std::uint64_t length = 0;
  std::uint64_t magnitude = 0;
  bool only_digits = true;
  for (;;) {
    std::size_t pos = pos_;
    const std::size_t end = end_;
    for (; pos < end && !IsSpace(block_[pos]); ++pos) {
      const unsigned digit =
          static_cast<unsigned char>(block_[pos]) - unsigned{'0'};
      if (digit > 9) {
        only_digits = false;
      } else if (magnitude <= kMagnitudeLimit) {
        magnitude = magnitude * 10 + digit;
      }
    }
    pos_ = pos;
    if (pos_ < end_) break;
    Keep(token, block_ + start, pos_ - start);
    length += pos_ - start;
    const bool more = Refill();
    start = pos_;
    if (!more) break;
  }
  length += pos_ - start;

  const std::uint64_t max = negative ? kMagnitudeLimit : kMagnitudeLimit - 1;
  const bool has_digits = length > (has_sign ? 1u : 0u);
  if (only_digits && has_digits && magnitude <= max) {
    token.kind = Token::Kind::kNumber;
    token.value =
        negative
            ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
            : static_cast<std::int32_t>(magnitude);
  } else {
    token.kind = Token::Kind::kJunk;
    Keep(token, block_ + start, pos_ - start);
    token.cut = length > token.excerpt_size;
  }
  return token;
}

std::optional<std::int32_t> TokenReader::NextNumber() {
  for (;;) {
    const Token token = Next();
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

std::optional<std::int32_t> ReadNumber(std::streambuf& in) {
  return TokenReader(in).NextNumber();
}

}  // namespace wb
