#include "streams.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "test_input.h"
#include "token.h"

namespace wb {
namespace {

using test::ChunkBuf;
using test::Tokens;

// The input as editors save it: byte-order marks and UTF-16, decoded before
// the reader splits it.

// `units` as the bytes of UTF-16 in the given byte order.
std::string Utf16(std::u16string_view units, bool little) {
  std::string out;
  for (char16_t u : units) {
    const char lo = static_cast<char>(u & 0xff);
    const char hi = static_cast<char>(u >> 8);
    out += little ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

TEST(TextInput, DropsTheByteOrderMarkAndReadsUtf16) {
  const std::string le = "\xff\xfe", be = "\xfe\xff";
  const std::string utf8_mark = "\xef\xbb\xbf";
  const std::string replaced = "\xef\xbf\xbd";  // U+FFFD
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> tokens;
  } cases[] = {
      {"UTF-8 mark", utf8_mark + "5\r\n3", {"5", "3"}},
      {"UTF-8 mark alone", utf8_mark, {}},
      {"a mark later is junk",
       "5 " + utf8_mark + "3",
       {"5", "?" + utf8_mark + "3"}},
      {"two marks", utf8_mark + utf8_mark + "5", {"?" + utf8_mark + "5"}},
      {"a mark's start", "\357\2735 3", {"?\357\2735", "3"}},
      {"a lone 0xff", "\3775 3", {"?\3775", "3"}},
      {"UTF-16 LE", le + Utf16(u"-5\r\n3 +8\t0", true), {"-5", "3", "8", "0"}},
      {"UTF-16 BE", be + Utf16(u"-5\r\n3 +8\t0", false), {"-5", "3", "8", "0"}},
      {"UTF-16 without a mark",
       Utf16(u"5 3", true),
       {std::string("?5\0", 3), std::string("?\0003\0", 4)}},
      // Beyond ASCII as the same text in UTF-8 reads: a Polish letter, and
      // one beyond the first plane.
      {"letters",
       le + Utf16(u"7\u0105 \U0001F642", true),
       {"?7\xc4\x85", "?\xf0\x9f\x99\x82"}},
      {"a lone high surrogate",
       le + Utf16(u"5\xd800 3", true),
       {"?5" + replaced, "3"}},
      {"a lone low surrogate",
       be + Utf16(std::u16string{0xdc00, u'3'}, false),
       {"?" + replaced + "3"}},
      {"a high surrogate at the end",
       le + Utf16(u"3 \xd800", true),
       {"3", "?" + replaced}},
      {"an odd byte at the end",
       be + Utf16(u"3 ", false) + "4",
       {"3", "?" + replaced}},
      {"a mark in UTF-16 is junk",
       le + Utf16(std::u16string{0xfeff, u'5'}, true),
       {"?" + utf8_mark + "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Split anywhere: between a code unit's bytes, and a surrogate pair's.
    for (std::size_t chunk : {1u, 2u, 3u, 8192u}) {
      SCOPED_TRACE(chunk);
      ChunkBuf raw(c.input, chunk);
      TextInput in(raw);
      EXPECT_EQ(Tokens(in), c.tokens);
    }
  }
}

TEST(TextInput, GivesBackWhatFollowsTheLastTokenInUtf16) {
  for (std::size_t chunk : {1u, 3u, 8192u}) {
    SCOPED_TRACE(chunk);
    ChunkBuf raw("\xff\xfe" + Utf16(u"5 3\r\n 0  8 tail", true), chunk);
    TextInput in(raw);
    {
      TokenReader reader(in);
      EXPECT_EQ(reader.NextNumber(), 5);
      EXPECT_EQ(reader.NextNumber(), 3);
      EXPECT_EQ(reader.NextNumber(), 0);
    }
    std::string rest(64, '\0');
    rest.resize(static_cast<std::size_t>(in.sgetn(rest.data(), 64)));
    EXPECT_EQ(rest, "  8 tail");
  }
}

// On a terminal a read waits for the next line: the decoding must not ask
// for one the reader does not need.
TEST(TextInput, AsksForNoMoreThanTheReaderNeeds) {
  class OneLine : public std::streambuf {
   public:
    explicit OneLine(std::string line) : line_(std::move(line)) {}

   protected:
    int_type underflow() override {
      if (given_) {
        ADD_FAILURE() << "waited for another line";
        return traits_type::eof();
      }
      given_ = true;
      setg(line_.data(), line_.data(), line_.data() + line_.size());
      return traits_type::to_int_type(line_[0]);
    }

   private:
    std::string line_;
    bool given_ = false;
  };
  for (const std::string& line :
       std::vector<std::string>{"5 3 0\n",
                                "\xef\xbb\xbf"
                                "5 3 0\n",
                                "\xff\xfe" + Utf16(u"5 3 0\n", true)}) {
    OneLine raw(line);
    TextInput in(raw);
    TokenReader reader(in);
    EXPECT_EQ(reader.NextNumber(), 5);
    EXPECT_EQ(reader.NextNumber(), 3);
    EXPECT_EQ(reader.NextNumber(), 0);
  }
}

}  // namespace
}  // namespace wb
