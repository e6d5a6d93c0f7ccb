#include "token.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "streams.h"

namespace wb {
namespace {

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
std::vector<std::string> Tokens(std::streambuf& in) {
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

std::vector<std::string> Tokens(const std::string& input) {
  std::stringbuf in(input);
  return Tokens(in);
}

TEST(TokenReader, SplitsAtEveryKindOfWhiteSpace) {
  EXPECT_EQ(Tokens(" 1\t2\n3\r\n4\v5\f6  \r\n"),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Tokens(""), std::vector<std::string>{});
  EXPECT_EQ(Tokens(" \r\n\t"), std::vector<std::string>{});
}

TEST(TokenReader, TellsNumbersFromJunk) {
  const struct {
    const char* token;
    const char* read_as;
  } cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"+0", "0"},
      {"000", "0"},
      {"+17", "17"},
      {"-0042", "-42"},
      {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"00000000000000000000002147483647", "2147483647"},
      {"2147483648", "?2147483648"},
      {"-2147483649", "?-2147483649"},
      {"99999999999999999999999", "?99999999999999999999999"},
      // A digit more than the limits: kept in 32 bits these would wrap to
      // 0, which ends the entry, or to 1 and -1; stopping a digit early would
      // take the negative ones for -2147483648.
      {"21474836480", "?21474836480"},
      {"21474836481", "?21474836481"},
      {"-21474836480", "?-21474836480"},
      {"-21474836481", "?-21474836481"},
      {"abc", "?abc"},
      {"12abc", "?12abc"},
      {"5,", "?5,"},
      {"1.5", "?1.5"},
      {"0x10", "?0x10"},
      {"1e3", "?1e3"},
      {"-", "?-"},
      {"+", "?+"},
      {"--5", "?--5"},
      {"+-5", "?+-5"},
      {"5-", "?5-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(Tokens(c.token), std::vector<std::string>{c.read_as});
  }
}

TEST(TokenReader, KeepsOnlyTheStartOfALongToken) {
  const std::string huge(1'000'000, '7');
  std::stringbuf in(huge + "x 5");
  TokenReader reader(in);
  const Token junk = reader.Next();
  EXPECT_EQ(junk.kind, Token::Kind::kJunk);
  EXPECT_EQ(junk.text(), huge.substr(0, Token::kExcerptSize));
  EXPECT_TRUE(junk.cut);

  const Token next = reader.Next();
  EXPECT_EQ(next.kind, Token::Kind::kNumber);
  EXPECT_EQ(next.value, 5);
}

TEST(TokenReader, ReadsTheSameHoweverTheInputArrives) {
  const std::string input = "  -12 abc\t2147483648\r\n+7 " +
                            std::string(100, '9') + " -2147483648 x\n0 9";
  const std::vector<std::string> whole = Tokens(input);
  ASSERT_EQ(whole.size(), 9u);
  EXPECT_EQ(whole[4], "?" + std::string(Token::kExcerptSize, '9') + "...");
  for (std::size_t chunk : {1u, 2u, 3u, 5u, 39u, 40u, 41u, 8192u}) {
    SCOPED_TRACE(chunk);
    ChunkBuf in(input, chunk);
    EXPECT_EQ(Tokens(in), whole);
  }
}

TEST(TokenReader, GivesBackWhatFollowsTheLastToken) {
  for (std::size_t chunk : {1u, 3u, 8192u}) {
    SCOPED_TRACE(chunk);
    ChunkBuf in("5 3\r\n 0  8 tail", chunk);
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

TEST(ReadNumber, SkipsJunkWithAMessageEach) {
  ResetProblems();
  std::stringbuf in("abc \033[2J 7");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadNumber(in), 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "wyszukiwanie_binarne: pominieto 'abc': to nie jest liczba "
            "calkowita od -2147483648 do 2147483647\n"
            "wyszukiwanie_binarne: pominieto '\\033[2J': to nie jest liczba "
            "calkowita od -2147483648 do 2147483647\n");
  EXPECT_TRUE(HadProblems());
  EXPECT_EQ(ReadNumber(in), std::nullopt);
  ResetProblems();
}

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
