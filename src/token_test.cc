#include "token.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace wb {
namespace {

// Every token of `input`, numbers as their value and junk as "?excerpt".
std::vector<std::string> Tokens(const std::string& input) {
  std::stringbuf in(input);
  std::vector<std::string> out;
  for (Token t = ReadToken(in); t.kind != Token::Kind::kEnd;
       t = ReadToken(in)) {
    if (t.kind == Token::Kind::kNumber) {
      out.push_back(std::to_string(t.value));
    } else {
      out.emplace_back("?").append(t.text());
    }
  }
  return out;
}

TEST(ReadToken, SplitsAtEveryKindOfWhiteSpace) {
  EXPECT_EQ(Tokens(" 1\t2\n3\r\n4\v5\f6  \r\n"),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Tokens(""), std::vector<std::string>{});
  EXPECT_EQ(Tokens(" \r\n\t"), std::vector<std::string>{});
}

TEST(ReadToken, TellsNumbersFromJunk) {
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

TEST(ReadToken, KeepsOnlyTheStartOfALongToken) {
  const std::string huge(1'000'000, '7');
  std::stringbuf in(huge + "x 5");
  const Token junk = ReadToken(in);
  EXPECT_EQ(junk.kind, Token::Kind::kJunk);
  EXPECT_EQ(junk.text(), huge.substr(0, Token::kExcerptSize));
  EXPECT_TRUE(junk.cut);

  const Token next = ReadToken(in);
  EXPECT_EQ(next.kind, Token::Kind::kNumber);
  EXPECT_EQ(next.value, 5);
}

TEST(ReadToken, LeavesTheWhiteSpaceAfterTheToken) {
  std::stringbuf in("0\nrest");
  EXPECT_EQ(ReadToken(in).value, 0);
  EXPECT_EQ(in.sgetc(), '\n');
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

}  // namespace
}  // namespace wb
