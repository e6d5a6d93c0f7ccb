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

TEST(Progress, ShowsTheShareDoneOnOneLineAndErasesIt) {
  const Progress::Timing at_once{Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero()};
  testing::internal::CaptureStderr();
  {
    Progress progress("sortowanie", true, at_once);
    progress.Update(1, 4);
    progress.Update(4, 4);
  }
  const std::string line = "wyszukiwanie_binarne: sortowanie 25%";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\r" + line + "\rwyszukiwanie_binarne: sortowanie 100%\r" +
                std::string(line.size() + 1, ' ') + "\r");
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
