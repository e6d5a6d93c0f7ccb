/*
 * Works out independently what the program should store, skip, leave unread and find for given
 * input bytes. The bytes pass through Decode first; Enter then splits the text into tokens up to
 * the 0, and what it leaves can go to FirstNumber, whose result Search looks up among the sorted
 * values. Enter and FirstNumber share one tokenizer and one number rule, so they agree on what
 * counts as junk. Nothing is kept between calls.
 */
#include "model.h"

#include <cstdio>
#include <cstdlib>

namespace wb::model {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// A whole number from -2147483648 to 2147483647, sign optional, nothing
// else in the token.
std::optional<std::int32_t> Number(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  // A sign alone is no number; a second sign, as in "+-5", fails the digit test below.
  if (token.empty()) return std::nullopt;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (token.size() > 1 && token[0] == '0') token.remove_prefix(1);
  // Leading zeros are gone by now, so "000000000012" still passes, and ten digits at most cannot
  // overflow the 64-bit sum.
  if (token.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : token) value = value * 10 + (c - '0');
  // Negated before the range test, because -2147483648 is allowed and 2147483648 is not. "-0"
  // becomes 0 and so ends the entry too.
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The next token from `pos` on, moving `pos` past it; empty at the end.
std::string_view NextToken(std::string_view input, std::size_t& pos) {
  while (pos < input.size() && IsSpace(input[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < input.size() && !IsSpace(input[pos])) ++pos;
  return input.substr(start, pos - start);
}

// Expects a code point up to 0x10ffff that is no surrogate. 0x20ac takes the three-byte branch and
// gives e2 82 ac.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

}  // namespace

std::string Decode(std::string_view input) {
  if (input.starts_with("\xef\xbb\xbf")) return std::string(input.substr(3));
  const bool little = input.starts_with("\xff\xfe");
  if (!little && !input.starts_with("\xfe\xff")) return std::string(input);
  input.remove_prefix(2);
  std::vector<std::uint32_t> units;
  // Stops before an odd last byte, which is dealt with after the whole units.
  for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
    const auto first = static_cast<unsigned char>(input[i]);
    const auto second = static_cast<unsigned char>(input[i + 1]);
    units.push_back(little ? second * 256u + first : first * 256u + second);
  }
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xd800 && u < 0xdc00 && i + 1 < units.size() &&
        units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000) {
      // Each half of the pair carries ten bits: d83d de00 gives 0x10000 + 0x3d * 0x400 + 0x200 =
      // 0x1f600.
      AppendUtf8(out, 0x10000 + (u - 0xd800) * 0x400 + (units[i + 1] - 0xdc00));
      ++i;
    } else if (u >= 0xd800 && u < 0xe000) {
      // Only this unit is replaced; the one after it is still decoded on its own.
      AppendUtf8(out, 0xfffd);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (input.size() % 2 != 0) AppendUtf8(out, 0xfffd);
  return out;
}

Entry Enter(std::string_view input, std::size_t capacity) {
  Entry entry;
  std::size_t pos = 0;
  for (std::string_view token = NextToken(input, pos); !token.empty();
       token = NextToken(input, pos)) {
    const std::optional<std::int32_t> value = Number(token);
    if (!value) {
      ++entry.junk;
    } else if (*value == 0) {
      // Leaves pos just after the 0, so rest begins with the whitespace that follows: "5 x 0 7"
      // stores 5, counts one junk token and leaves " 7".
      entry.ended_by_zero = true;
      break;
    } else if (entry.values.size() < capacity) {
      // Numbers beyond the capacity are dropped without counting as junk, and reading goes on to
      // the 0.
      entry.values.push_back(*value);
    }
  }
  entry.rest = std::string(input.substr(pos));
  return entry;
}

std::optional<std::int32_t> FirstNumber(std::string_view input,
                                        std::size_t* junk) {
  std::size_t pos = 0;
  for (std::string_view token = NextToken(input, pos); !token.empty();
       token = NextToken(input, pos)) {
    if (const std::optional<std::int32_t> value = Number(token)) return value;
    // Adds to the caller's count without resetting it, so a total begun by Enter can continue
    // here. A 0 is an ordinary number in this function.
    ++*junk;
  }
  return std::nullopt;
}

std::int32_t Search(const std::vector<std::int32_t>& sorted,
                    std::int32_t sought) {
  std::int64_t lower = 1;
  std::int64_t upper = static_cast<std::int64_t>(sorted.size());
  while (lower <= upper) {
    // With duplicates the probe order decides which slot is returned, so the midpoint rounding
    // matters: 3 in {3, 3, 3, 7} gives (1 + 4) / 2 = 2, not the first slot.
    const std::int64_t middle = (lower + upper) / 2;
    const std::int32_t probe = sorted[static_cast<std::size_t>(middle - 1)];
    if (probe == sought) return static_cast<std::int32_t>(middle);
    if (probe > sought) {
      upper = middle - 1;
    } else {
      lower = middle + 1;
    }
  }
  return -1;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "model mismatch: %s\n", what);
  std::abort();
}

}  // namespace wb::model
