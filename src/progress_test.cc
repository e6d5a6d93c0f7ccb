#include "progress.h"

#include <gtest/gtest.h>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <memory>
#include <string>

namespace wb {
namespace {

// A test can't pass a capturing lambda as the width: a variable will do.
std::size_t test_columns = 0;
std::size_t TestColumns() { return test_columns; }

// A progress line as this platform draws it, or erases it (""). A terminal's
// is erased to the end of the screen, where a narrowed window's rewrap
// would have put the rest of the line, and the cursor stays at the line's
// start; the page draws its own from the carriage return on.
std::string Drawn(const std::string& text) {
#if defined(__EMSCRIPTEN__)
  return "\r\033[K" + text;
#else
  return "\r\033[K\033[C\033[J\r" + (text.empty() ? "" : text + "\r");
#endif
}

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
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            Drawn("wyszukiwanie_binarne: sortowanie 25%") +
                Drawn("wyszukiwanie_binarne: sortowanie 100%") + Drawn(""));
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
    EXPECT_EQ(written, c.shown.empty() ? "" : Drawn(c.shown) + Drawn(""));
  }
}

TEST(Progress, StaysSilentWhenDisabledOrQuick) {
  using std::chrono::hours;
  using Duration = Progress::Clock::duration;
  const Duration zero = Duration::zero();
  const struct {
    const char* name;
    bool enabled;
    Progress::Timing timing;
    std::size_t done;
  } cases[] = {
      // Standard error is no terminal.
      {"disabled", false, {zero, zero, zero}, 1},
      {"before the first look", true, {hours(1), zero, zero}, 1},
      // Halfway at once: the whole task looks quick.
      {"under the threshold", true, {zero, hours(1), zero}, 500'000},
      {"quick, as the sort is timed", true, Progress::Timing{}, 500'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    {
      Progress progress("sortowanie", c.enabled, c.timing);
      progress.Update(c.done, 1'000'000);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// An ending signal blanks the progress line while it stands, and writes
// nothing once it has been erased: the line there now is someone else's.
TEST(Progress, ASignalBlanksTheLineOnlyWhileItStands) {
  const Progress::Timing at_once{Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero(),
                                 Progress::Clock::duration::zero()};
  for (const bool erased : {false, true}) {
    SCOPED_TRACE(erased ? "erased" : "standing");
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(pipe_ends[1], STDERR_FILENO);
      close(pipe_ends[0]);
      signal(SIGTERM, SIG_DFL);
      test_columns = 0;
      auto progress =
          std::make_unique<Progress>("sortowanie", true, at_once, TestColumns);
      progress->Update(1, 4);
      if (erased) progress.reset();
      // What follows this mark is the signal's own doing.
      if (write(STDERR_FILENO, "#", 1) != 1) _exit(2);
      raise(SIGTERM);
      _exit(3);
    }
    close(pipe_ends[1]);
    std::string written;
    char buf[256];
    for (ssize_t got; (got = read(pipe_ends[0], buf, sizeof buf)) > 0;) {
      written.append(buf, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    const std::size_t mark = written.rfind('#');
    ASSERT_NE(mark, std::string::npos) << written;
    const std::string after = written.substr(mark + 1);
    if (erased) {
      EXPECT_EQ(after, "");
    } else {
      EXPECT_NE(after, "");
    }
  }
}
#endif

}  // namespace
}  // namespace wb
