/*
 * Checks how input is cut into tokens, which of them count as numbers, and what is left in the
 * stream afterwards. Expected tokens are written as strings: a number by its value, junk with a
 * leading question mark, and three dots after junk that was cut short. The same input is also fed
 * in pieces of various sizes, because a token may be split between two refills of the reader's
 * block.
 */
#include "token.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "test_input.h"

namespace wb {
namespace {

using test::ChunkBuf;
using test::Tokens;

TEST(TokenReader, SplitsAtEveryKindOfWhiteSpace) {
  EXPECT_EQ(Tokens(" 1\t2\n3\r\n4\v5\f6  \r\n"),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  // Input that is empty or all white space gives no token at all, not an empty one.
  EXPECT_EQ(Tokens(""), std::vector<std::string>{});
  EXPECT_EQ(Tokens(" \r\n\t"), std::vector<std::string>{});
}

// The value is compared, not the spelling, so "-0042" is expected as -42; junk is expected exactly
// as typed.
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
  // Far longer than the reader's 8192-byte block, so the token runs through many refills; the x
  // that also makes it junk comes only in the last of them. The 5 then shows that reading resumes
  // just after it.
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
  // The hundred nines are the fifth token, kept as 40 characters and marked as cut.
  EXPECT_EQ(whole[4], "?" + std::string(Token::kExcerptSize, '9') + "...");
  // A piece of 1 parts a sign from its digits, 39 to 41 lie around the excerpt's 40 characters,
  // and 8192 delivers the input whole.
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
      // The inner block ends the reader's life before the stream is looked at, as its destructor
      // is what puts the unused bytes back.
      TokenReader reader(in);
      EXPECT_EQ(reader.NextNumber(), 5);
      EXPECT_EQ(reader.NextNumber(), 3);
      EXPECT_EQ(reader.NextNumber(), 0);
    }
    std::string rest(64, '\0');
    // Asks for more than can be left and trims to what came: both spaces after the 0 must still be
    // there.
    rest.resize(static_cast<std::size_t>(in.sgetn(rest.data(), 64)));
    EXPECT_EQ(rest, "  8 tail");
  }
}

TEST(ReadNumber, SkipsJunkWithAMessageEach) {
  // The record of problems outlives a test, so it is cleared before and after.
  ResetProblems();
  std::stringbuf in("abc \033[2J 7");
  testing::internal::CaptureStderr();
  // Each junk token gets its own message, with the escape byte spelled out as \033 so that it
  // cannot act on a terminal.
  EXPECT_EQ(ReadNumber(in), 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "wyszukiwanie_binarne: pominieto 'abc': to nie jest liczba "
            "calkowita od -2147483648 do 2147483647\n"
            "wyszukiwanie_binarne: pominieto '\\033[2J': to nie jest liczba "
            "calkowita od -2147483648 do 2147483647\n");
  EXPECT_TRUE(HadProblems());
  // A second reader on the same stream, which the first left at its end: no number, and no wait
  // for one.
  EXPECT_EQ(ReadNumber(in), std::nullopt);
  ResetProblems();
}

}  // namespace
}  // namespace wb
