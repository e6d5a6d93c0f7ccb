/*
 * Checks the message helpers against exact text. Quote and WriteErrorReason are pure, so their
 * cases are tables run in a loop, with a trace naming the failing row. Report changes state shared
 * by the whole process, so its test clears the flag before and after.
 */
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace wb {
namespace {

TEST(Quote, EscapesWhatCouldDriveTheTerminal) {
  const struct {
    // A std::string, since one case holds a zero byte and gives its length; a plain C string would
    // end there.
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
      {"\x1f ~\x7f", false, "'\\037 ~\\177'"},  // the printable edges
      {"it's \\", false, "'it\\'s \\\\'"},
      {"long", true, "'long...'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.bytes, c.cut), c.quoted);
  }
}

// EINVAL stands for the codes without a text of their own; its number is formatted from the macro
// because it may differ between platforms.
TEST(WriteErrorReason, SaysEachReasonInPolish) {
  const struct {
    int error;
    std::string reason;
  } cases[] = {
    {ENOSPC, "brak miejsca na urzadzeniu"},
    {EPIPE, "odbiorca zamknal potok"},
    {EBADF, "wyjscie jest zamkniete"},
    {EIO, "blad wejscia-wyjscia"},
    {EFBIG, "plik jest za duzy"},
    {EACCES, "brak uprawnien"},
    {EPERM, "brak uprawnien"},
#if defined(EDQUOT)
    {EDQUOT, "przekroczony przydzial dysku"},
#endif
    {EINVAL, "blad systemowy nr " + std::to_string(EINVAL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(WriteErrorReason(c.error), c.reason);
  }
}

TEST(Report, WritesOneLineWithTheProgramNameAndRemembersIt) {
  ResetProblems();
  EXPECT_FALSE(HadProblems());
  // No message stream is set here, so Report takes the standard error path that the capture sees.
  testing::internal::CaptureStderr();
  Report("dane skonczyly sie przed zerem");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "wyszukiwanie_binarne: dane skonczyly sie przed zerem\n");
  EXPECT_TRUE(HadProblems());
  ResetProblems();
}

}  // namespace
}  // namespace wb
