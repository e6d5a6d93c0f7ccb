#include "diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace wb {
namespace {

TEST(Quote, EscapesWhatCouldDriveTheTerminal) {
  const struct {
    std::string bytes;
    bool cut;
    std::string quoted;
  } cases[] = {
      {"abc", false, "'abc'"},
      {"", false, "''"},
      {"\033[31mred", false, "'\\033[31mred'"},
      {std::string("a\0b", 3), false, "'a\\000b'"},
      {"\t\r\n\x7f", false, "'\\011\\015\\012\\177'"},
      {"\xc5\x82", false, "'\\305\\202'"},  // UTF-8 is escaped too: plain ASCII
      {"it's \\", false, "'it\\'s \\\\'"},
      {"long", true, "'long...'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.bytes, c.cut), c.quoted);
  }
}

TEST(Report, WritesOneLineWithTheProgramNameAndRemembersIt) {
  ResetProblems();
  EXPECT_FALSE(HadProblems());
  testing::internal::CaptureStderr();
  Report("dane skonczyly sie przed zerem");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "wyszukiwanie_binarne: dane skonczyly sie przed zerem\n");
  EXPECT_TRUE(HadProblems());
  ResetProblems();
}

// A test can't pass a capturing lambda as the width: a variable will do.
std::size_t test_columns = 0;
std::size_t TestColumns() { return test_columns; }

TEST(Progress, ShowsTheShareDoneOnOneLineAndErasesIt) {
  test_columns = 0;
  const Progress::Timing at_once{Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero()};
  testing::internal::CaptureStderr();
  {
    Progress progress("sortowanie", true, at_once, TestColumns);
    progress.Update(1, 4);
    progress.Update(4, 4);
  }
  // Each time back to the line's start and erased to the end of the screen,
  // where a narrowed window's rewrap would have put the rest of the line;
  // the cursor stays at the start.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\r\033[K\033[C\033[J\rwyszukiwanie_binarne: sortowanie 25%\r"
            "\r\033[K\033[C\033[J\rwyszukiwanie_binarne: sortowanie 100%\r"
            "\r\033[K\033[C\033[J\r");
}

TEST(Progress, KeepsWithinTheTerminalsWidth) {
  const Progress::Timing at_once{Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero()};
  const struct {
    std::size_t columns;
    std::string shown;
  } cases[] = {
      {0, "wyszukiwanie_binarne: sortowanie 25%"},  // width unknown
      {37, "wyszukiwanie_binarne: sortowanie 25%"},
      {36, "sortowanie 25%"},  // not in the last column
      {15, "sortowanie 25%"},
      {14, "25%"},
      {4, "25%"},
      {3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    test_columns = c.columns;
    testing::internal::CaptureStderr();
    {
      Progress progress("sortowanie", true, at_once, TestColumns);
      progress.Update(1, 4);
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, c.shown.empty() ? ""
                                       : "\r\033[K\033[C\033[J\r" + c.shown +
                                             "\r\r\033[K\033[C\033[J\r");
  }
}

TEST(Progress, StaysSilentWhenDisabledOrQuick) {
  testing::internal::CaptureStderr();
  {
    Progress off("sortowanie", false, Progress::Timing{});
    off.Update(1, 2);
    Progress quick("sortowanie", true, Progress::Timing{});
    quick.Update(1, 2);  // long before its first look
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace wb
