// The program on a real (pseudo-)terminal, run as a user at a console would
// run it: the prompts, the sort's progress line and the closing pause.
#include "console/console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sort/bubble.h"
#include "sort/threads.h"
#include "testing/temp_file.h"
#include "testing/terminal.h"

namespace wb {
namespace {

using namespace std::chrono_literals;
using test::HasRowStarting;
using test::Launch;
using test::OnTerminal;
using test::ReachThePauseUnderWine;
using test::SameMode;
using test::TerminalRun;
using test::Tmux;
using test::UnderWine;

TEST(Pause, WaitsForOneKeyWithoutEchoThenRestoresTheTerminal) {
  // A terminal left non-blocking is a terminal all the same.
  for (const bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
    Launch launch = OnTerminal();
    launch.nonblocking = nonblocking;
    TerminalRun run(launch);
    ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
    run.Type("5 3 8 0 8\n");
    ASSERT_TRUE(run.WaitFor("Szukana liczba jest na pozycji:3\r\n" +
                            std::string(kPausePrompt)));
    EXPECT_EQ(run.Drain(300ms), "");
    EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
    // The dialogue and the echo of the line typed, nothing else: a sort this
    // quick shows no progress.
    EXPECT_EQ(run.Screen(),
              "Program wyszukuje liczbe metoda wyszukiwania binarnego\r\n"
              "Podaj liczby do posortowania i wyszukania\r\n"
              "5 3 8 0 8\r\n"
              "Wprowadzone liczby\r\n5, 3, 8, \r\n"
              "Wprowadzone liczby po posortowaniu\r\n3, 5, 8, \r\n"
              "Podaj liczbe do wyszukania:\r\n"
              "Szukana liczba jest na pozycji:3\r\n" +
                  std::string(kPausePrompt));
    const termios waiting = run.Mode();
    EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_TRUE(waiting.c_lflag & ISIG) << "Ctrl-C must still work";

    run.Type("k");
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Drain(100ms), "\r\n") << "the key is not echoed";
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
}

TEST(Pause, DiscardsKeysTypedBeforeItsPrompt) {
  TerminalRun run;
  // Typed with the last line, before the prompt: not the key it waits for.
  run.Type("1 0 1\nk");
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
  EXPECT_EQ(run.Status(300ms), -1) << "took a key typed before the prompt";
  run.Type("q");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.Unread(), "");
}

// The steps only add lines: each prompt still shows before the program
// waits, and the pause waits for its key as without them.
TEST(Pause, WaitsTheSameWithTheStepsShown) {
  Launch launch = OnTerminal();
  launch.args = {"--kroki"};
  TerminalRun run(launch);
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
  run.Type("5 3 8 0\n");
  ASSERT_TRUE(run.WaitFor("| przebiegow: 3, porownan: 6, zamian: 1\r\n"));
  ASSERT_TRUE(run.WaitFor("Podaj liczbe do wyszukania:\r\n"));
  EXPECT_EQ(run.Status(0ms), -1);
  run.Type("8\n");
  ASSERT_TRUE(
      run.WaitFor("| wyszukanie zwraca 3: liczba 8 stoi na pozycji 3\r\n"
                  "| wywolanie 2 zwraca 3 -> wywolanie 1\r\n"
                  "| wywolanie 1 zwraca 3 -> program\r\n"
                  "| sprawdzone srodki: 2, najwiecej dla n = 3: [log2 3] + 1 "
                  "= 2\r\n"
                  "| wyszukiwanie liniowe w liczbach sprzed sortowania "
                  "sprawdziloby liczb: 3\r\n"
                  "| (po kolei od pozycji 1 do pierwszej rownej szukanej, bez "
                  "sortowania)\r\n"
                  "Szukana liczba jest na pozycji:3\r\n" +
                  std::string(kPausePrompt)));
  EXPECT_EQ(run.Drain(300ms), "");
  EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.Drain(100ms), "\r\n") << "the key is not echoed";
  EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
}

TEST(Terminal, EachPromptShowsBeforeTheProgramWaits) {
  TerminalRun run;
  ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
  run.Type("5 3 8 0\n");
  ASSERT_TRUE(run.WaitFor("Podaj liczbe do wyszukania:\r\n"));
  EXPECT_EQ(run.Status(0ms), -1);
  run.Type("8\n");
  EXPECT_TRUE(run.WaitFor("Szukana liczba jest na pozycji:3\r\n"));
}

// A file of numbers whose sort takes the program about three seconds, on
// any machine and under any load, for the program started kept to one CPU
// (OneCpuLaunch): a small sort is timed on one thread (the code the program
// runs) and scaled up by the square of the size. Kept so, the program's
// time is one thread's whatever the machine's CPUs: spread over 15 of them,
// the largest table once sorted before its progress was due. Timed in
// processor time, since a wall clock would count the waits for a CPU on a
// busy machine and choose a sort too short to show any progress; a busy CPU
// only makes the program's sort last longer. Or the full table, for a test
// that stops the sort: it cannot end first.
class LongSortInput {
 public:
  enum class Length { kSeconds, kFullTable };

  explicit LongSortInput(Length length = Length::kSeconds) {
    const int n = length == Length::kFullTable ? 999'999 : CalibratedSize();
    std::ofstream file(file_.path());
    for (int i = n; i > 0; --i) file << i << '\n';
    file << "0 7\n";
  }
  const std::string& path() const { return file_.path(); }
  // The end of the first listing, which counts down to 1.
  static constexpr const char* kListingEnd = ", 3, 2, 1, \n";

  // Whether the program is kept to one CPU; elsewhere than Linux it takes
  // all the CPUs, and is taken to sort as many times faster.
#if defined(__linux__)
  static constexpr bool kOnOneCpu = true;
#else
  static constexpr bool kOnOneCpu = false;
#endif

  // A launch on the terminal with this as standard input and the program
  // on one CPU.
  Launch OneCpuLaunch() const {
    Launch launch = OnTerminal();
    launch.in = Launch::In::kFile;
    launch.in_path = file_.path();
    launch.one_cpu = kOnOneCpu;
    return launch;
  }

 private:
  static int CalibratedSize() {
    Threading one;
    one.threads = 1;
    double seconds = 1e9;
    for (int round = 0; round < 3; ++round) {
      std::vector<std::int32_t> sample(20'000);
      for (std::size_t i = 0; i < sample.size(); ++i) {
        sample[i] = static_cast<std::int32_t>(sample.size() - i);
      }
      const double begin = ThreadSeconds();
      RunBubblePasses(FastestKernel(), sample.data(), sample.size(),
                      sample.size(), nullptr, one);
      seconds = std::min(seconds, ThreadSeconds() - begin);
    }
    const double cpus = kOnOneCpu ? 1.0 : static_cast<double>(AvailableCpus());
    return static_cast<int>(
        std::clamp(20'000.0 * std::sqrt(3.0 * cpus / std::max(seconds, 1e-6)),
                   20'000.0, 999'999.0));
  }

  static double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) +
           1e-9 * static_cast<double>(now.tv_nsec);
  }

  const test::TempFile file_;
};

// Whether the last progress line on `screen` is erased right after its last
// update: the draw's own return to the line's start, then back there again
// and erased to the end of the screen. Returns where the erase ends.
std::size_t ExpectProgressErased(const std::string& screen) {
  const std::size_t last = screen.rfind('%');
  EXPECT_NE(last, std::string::npos);
  if (last == std::string::npos) return 0;
  const std::string erase = "\r\r\033[K\033[C\033[J\r";
  EXPECT_EQ(screen.substr(last + 1, erase.size()), erase);
  return last + 1 + erase.size();
}

TEST(Terminal, LongSortShowsItsProgressOnStandardErrorAndErasesIt) {
  const LongSortInput input;
  Launch launch = input.OneCpuLaunch();
  launch.out = Launch::Out::kNull;
  TerminalRun run(launch);
  const bool shown = run.WaitFor("wyszukiwanie_binarne: sortowanie ", 120s);
  EXPECT_EQ(run.Status(120s), 0);
  ASSERT_TRUE(shown);
  run.Drain(200ms);
  // Nothing else is written after the blank.
  EXPECT_EQ(ExpectProgressErased(run.Screen()), run.Screen().size());
}

TEST(Terminal, NoProgressWhereStandardErrorIsNoTerminal) {
  const LongSortInput input;
  Launch launch = input.OneCpuLaunch();
  launch.out = Launch::Out::kNull;
  launch.err = Launch::Out::kFile;
  TerminalRun run(launch);
  EXPECT_EQ(run.Status(120s), 0);
  EXPECT_EQ(run.Errors(), "");
  EXPECT_EQ(run.Drain(100ms), "");
}

// The listing is with its reader while the sort runs: it is not held back
// until the sort ends. Standard error is no terminal, so no progress line
// flushes it either.
TEST(Terminal, TheFirstListingShowsBeforeTheSortEnds) {
  const LongSortInput input;
  Launch launch = input.OneCpuLaunch();
  launch.out = Launch::Out::kPipe;
  launch.err = Launch::Out::kFile;
  TerminalRun run(launch);
  ASSERT_TRUE(run.OutputShows(LongSortInput::kListingEnd));
  // Seconds of sorting follow: the next heading is not yet there.
  const std::string after = run.OutputAfter(LongSortInput::kListingEnd, 300ms);
  EXPECT_TRUE(after.empty())
      << "the listing came only after the sort: " << after.substr(0, 40);
  EXPECT_TRUE(run.OutputShows("Szukana liczba jest na pozycji:7\n"));
  EXPECT_EQ(run.Status(120s), 0);
}

TEST(Terminal, ProgressKeepsToALineOfItsOwnWithinTheWidth) {
  const struct {
    unsigned short columns;
    const char* line;  // the progress line's start
  } cases[] = {
      {120, "\r\033[K\033[C\033[J\rwyszukiwanie_binarne: sortowanie "},
      {30, "\r\033[K\033[C\033[J\rsortowanie "},  // the whole line would wrap
  };
  const LongSortInput input;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    Launch launch = input.OneCpuLaunch();
    launch.columns = c.columns;
    TerminalRun run(launch);
    const bool shown = run.WaitFor(c.line, 120s);
    ASSERT_TRUE(run.WaitFor("Podaj liczbe do wyszukania:\r\n", 120s));
    EXPECT_EQ(run.Status(120s), 0);
    ASSERT_TRUE(shown);
    const std::string& screen = run.Screen();
    // The first listing's line is ended before the progress shows, and the
    // dialogue's next text takes the erased line's place.
    const std::size_t first = screen.find(c.line);
    EXPECT_EQ(screen.substr(first - 4, 4), ", \r\n");
    const std::size_t next = screen.find("Wprowadzone liczby po posortowaniu");
    ASSERT_NE(next, std::string::npos);
    EXPECT_EQ(ExpectProgressErased(screen.substr(0, next)), next);
    if (c.columns < 40) {
      EXPECT_EQ(screen.find("wyszukiwanie_binarne: sortowanie"),
                std::string::npos);
    }
  }
}

// Standard output elsewhere, where no width can be read: the width is
// standard error's, where the line stands.
TEST(Terminal, ProgressTakesTheWidthOfStandardErrorsTerminal) {
  const LongSortInput input;
  Launch launch = input.OneCpuLaunch();
  launch.out = Launch::Out::kNull;
  launch.columns = 30;
  TerminalRun run(launch);
  EXPECT_TRUE(run.WaitFor("\rsortowanie ", 120s));
  EXPECT_EQ(run.Status(120s), 0);
  run.Drain(100ms);
  EXPECT_EQ(run.Screen().find("wyszukiwanie_binarne: sortowanie"),
            std::string::npos);
}

TEST(Terminal, ASignalDuringTheSortErasesTheProgress) {
  const struct {
    const char* name;
    const char* keys;  // typed at the terminal, or
    int sig;           // sent to the program
  } cases[] = {
      {"Ctrl-C", "\x03", SIGINT},
      {"SIGTERM", "", SIGTERM},
  };
  const LongSortInput input(LongSortInput::Length::kFullTable);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = input.OneCpuLaunch();
    launch.out = Launch::Out::kNull;
    TerminalRun run(launch);
    ASSERT_TRUE(run.WaitFor("wyszukiwanie_binarne: sortowanie ", 120s));
    run.Type(c.keys);
    if (c.keys[0] == '\0') run.Signal(c.sig);
    EXPECT_EQ(run.Status(), 128 + c.sig);
    run.Drain(200ms);
    std::string screen = run.Screen();
    // The terminal's own echo of Ctrl-C.
    if (const std::size_t echo = screen.rfind("^C");
        echo != std::string::npos) {
      screen.erase(echo, 2);
    }
    EXPECT_EQ(ExpectProgressErased(screen), screen.size());
  }
}

TEST(Input, EndsAtTheFirstEndOfInputFromTheTerminal) {
  TerminalRun run;
  // The first Ctrl-D hands over the unfinished line, the second says the
  // input has ended: no third is needed, for the entry nor the sought value.
  run.Type("4 9 12\x04\x04");
  EXPECT_TRUE(run.WaitFor("dane skonczyly sie przed zerem", 10s));
  EXPECT_TRUE(
      run.WaitFor("Wprowadzone liczby po posortowaniu\r\n4, 9, 12, ", 10s));
  EXPECT_TRUE(run.WaitFor("brak liczby do wyszukania", 10s));
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt), 10s));
  run.Type("k");
  EXPECT_EQ(run.Status(), 1);
}

TEST(Pause, ASignalEndsTheWaitAndRestoresTheTerminal) {
  const struct {
    const char* name;
    const char* keys;  // typed at the terminal, or
    int sig;           // sent to the program
    int status;
  } cases[] = {
      {"Ctrl-C", "\x03", 0, 128 + SIGINT},
      {"Ctrl-\\", "\x1c", 0, 128 + SIGQUIT},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"hang-up", "", SIGHUP, 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    run.Type("1 0 1\n");
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
    run.Type(c.keys);
    if (c.sig != 0) run.Signal(c.sig);
    EXPECT_EQ(run.Status(), c.status);
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
}

TEST(Pause, CtrlZGivesTheTerminalBackAndContinueWaitsAgain) {
  Launch launch = OnTerminal();
  launch.job_control = true;
  TerminalRun run(launch);
  run.Type("1 0 1\n");
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
  const termios waiting = run.Mode();

  // Twice: the first stop must not use up what the second needs.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    run.Type("\x1a");
    ASSERT_TRUE(run.Stopped()) << "never stopped";
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()))
        << "stopped in key mode";

    run.Signal(SIGCONT);
    EXPECT_TRUE(run.ModeBecomes(waiting)) << "continued without key mode";
  }
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
}

TEST(Pause, UsesUpTheWholeKey) {
  const struct {
    const char* name;
    std::string key;
    std::chrono::milliseconds gap;  // between the key's bytes
  } cases[] = {
      {"a letter", "k", 0ms},
      {"Up", "\033[A", 0ms},
      {"F5", "\033[15~", 0ms},
      {"F1", "\033OP", 0ms},
      {"a Polish letter", "\xc4\x85", 0ms},
      {"a three-byte letter", "\xe2\x82\xac", 0ms},
      {"a four-byte letter", "\xf0\x9f\x99\x82", 0ms},
      {"Alt and a letter", "\033k", 0ms},
      // As over a slow link: still one key.
      {"Up, byte by byte", "\033[A", 10ms},
      {"a Polish letter, byte by byte", "\xc4\x85", 10ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    run.Type("1 2 0 2\n");
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
    for (std::size_t i = 0; c.gap > 0ms && i + 1 < c.key.size(); ++i) {
      run.Type(c.key.substr(i, 1));
      std::this_thread::sleep_for(c.gap);
    }
    // Typed together with the next key, as a fast typist would: only the
    // first key is the pause's.
    run.Type((c.gap > 0ms ? c.key.substr(c.key.size() - 1) : c.key) + "x");
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Unread(), "x") << "left for the shell";
  }
}

// Counts the times `text` shows in `screen`.
std::size_t Occurrences(const std::string& screen, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = screen.find(text); at != std::string::npos;
       at = screen.find(text, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Pause, ReportsAPromptItCannotWriteAndDoesNotWait) {
  const std::string dialogue =
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n"
      "Wprowadzone liczby\n5, 3, 8, \n"
      "Wprowadzone liczby po posortowaniu\n3, 5, 8, \n"
      "Podaj liczbe do wyszukania:\n"
      "Szukana liczba jest na pozycji:3\n";
  const struct {
    const char* name;
    Launch::Out out;
    const char* keys;  // typed once the reader of a pipe has gone
    const char* message;
  } cases[] = {
      // No sought value: nothing to write before the prompt.
      {"the reader gone", Launch::Out::kPipe, "\x04",
       "blad zapisu: odbiorca zamknal potok"},
      // Nor is the prompt tried after the answer failed.
      {"the reader gone before the answer", Launch::Out::kPipe, "8\n",
       "blad zapisu: odbiorca zamknal potok"},
      // The whole dialogue written, and only the prompt failing.
      {"a file that holds just the dialogue", Launch::Out::kFile, "",
       "blad zapisu: plik jest za duzy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = OnTerminal();
    launch.out = c.out;
    launch.out_limit = dialogue.size();
    launch.ignored = {SIGPIPE};
    TerminalRun run(launch);
    if (c.out == Launch::Out::kPipe) {
      run.Type("5 3 8 0\n");
      ASSERT_TRUE(run.OutputShows("Podaj liczbe do wyszukania:\n"));
      run.CloseOutput();
      run.Type(c.keys);
    } else {
      run.Type("5 3 8 0 8\n");
    }
    EXPECT_TRUE(run.WaitFor(std::string("wyszukiwanie_binarne: ") + c.message));
    EXPECT_EQ(run.Status(10s), 1) << "waited for a key nobody was asked for";
    run.Drain(100ms);
    EXPECT_EQ(Occurrences(run.Screen(), "wyszukiwanie_binarne: blad zapisu"),
              1u)
        << run.Screen();
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
}

// A terminal left non-blocking with its screen behind: the messages wait
// for room rather than get lost.
TEST(Terminal, ANonBlockingTerminalShowsEveryMessage) {
  constexpr std::size_t kJunk = 3000;  // far more than a terminal buffers
  std::string junk;
  for (std::size_t i = 0; i < kJunk; ++i) junk += "x ";
  const test::TempFile input(junk + "5 0 5\n");
  Launch launch = OnTerminal();
  launch.in = Launch::In::kFile;
  launch.in_path = input.path();
  launch.out = Launch::Out::kNull;
  launch.nonblocking = true;
  TerminalRun run(launch);
  std::this_thread::sleep_for(500ms);
  int status = -1;
  for (int i = 0; i < 300 && status == -1; ++i) {
    run.Drain(100ms);
    status = run.Status(0ms);
  }
  run.Drain(100ms);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Occurrences(run.Screen(), "wyszukiwanie_binarne: pominieto 'x'"),
            kJunk);
}

TEST(Pause, KeepsIgnoredSignalsIgnored) {
  const struct {
    const char* name;
    int sig;
    const char* keys;  // typed at the terminal, or the signal is sent
  } cases[] = {
      {"Ctrl-C in the background", SIGINT, "\x03"},
      {"hang-up under nohup", SIGHUP, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = OnTerminal();
    launch.ignored = {c.sig};
    TerminalRun run(launch);
    run.Type("1 0 1\n");
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
    run.Type(c.keys);
    if (c.keys[0] == '\0') run.Signal(c.sig);
    EXPECT_EQ(run.Status(500ms), -1) << "ended by an ignored signal";
    run.Type("k");
    EXPECT_EQ(run.Status(), 0);
    EXPECT_TRUE(SameMode(run.Mode(), run.ModeBefore()));
  }
}

// After Ctrl-Z and `fg` the shell has written over the screen: the pause
// shows its prompt again before it waits on.
TEST(Pause, ShowsThePromptAgainAfterAStopAndContinue) {
  Launch launch = OnTerminal();
  launch.job_control = true;
  TerminalRun run(launch);
  run.Type("1 0 1\n");
  ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt)));
  run.Type("\x1a");
  ASSERT_TRUE(run.Stopped()) << "never stopped";
  run.Signal(SIGCONT);
  const std::string prompt(kPausePrompt);
  EXPECT_TRUE(run.WaitFor(prompt + prompt, 10s)) << run.Screen();
  EXPECT_EQ(run.Status(0ms), -1);
  // The stop is used up: a continue after it with no stop of its own
  // writes nothing more.
  run.Signal(SIGCONT);
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  run.Drain(100ms);
  EXPECT_EQ(Occurrences(run.Screen(), prompt), 2u) << run.Screen();
}

// A continue that no stop came before (`kill -CONT`) leaves the screen as
// it was: the prompt is not written again.
TEST(Pause, AContinueWithoutAStopShowsNothingMore) {
  TerminalRun run;
  run.Type("1 0 1\n");
  const std::string prompt(kPausePrompt);
  ASSERT_TRUE(run.WaitFor(prompt));
  run.Signal(SIGCONT);
  // The signal is handled before the key is read: the prompt, were it
  // written again, would come before the line end that follows the key.
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  run.Drain(100ms);
  EXPECT_EQ(Occurrences(run.Screen(), prompt), 1u) << run.Screen();
  EXPECT_TRUE(run.Screen().ends_with(prompt + "\r\n")) << run.Screen();
}

// With standard output going to a file, Ctrl-Z and `fg` at the pause write
// nothing into it: the prompt is shown again only on a terminal, which the
// shell has written over.
TEST(Pause, AStopAndContinueWriteNoPromptIntoAFile) {
  Launch launch = OnTerminal();
  launch.job_control = true;
  launch.out = Launch::Out::kFile;
  TerminalRun run(launch);
  run.Type("1 0 1\n");
  // The pause waits once the terminal is in key mode.
  termios waiting{};
  for (int i = 0; i < 3000; ++i) {
    waiting = run.Mode();
    if ((waiting.c_lflag & ICANON) == 0) break;
    usleep(10'000);
  }
  ASSERT_EQ(waiting.c_lflag & ICANON, 0u) << "the pause never began";
  run.Type("\x1a");
  ASSERT_TRUE(run.Stopped()) << "never stopped";
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.ModeBecomes(waiting)) << "continued without key mode";
  run.Type("k");
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.Output(),
            "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
            "Podaj liczby do posortowania i wyszukania\n"
            "Wprowadzone liczby\n1, \n"
            "Wprowadzone liczby po posortowaniu\n1, \n"
            "Podaj liczbe do wyszukania:\n"
            "Szukana liczba jest na pozycji:1\n" +
                std::string(kPausePrompt) + "\n");
}

// Ctrl-D in the middle of a typed line: the message that follows starts on
// a line of its own instead of after the typed text.
TEST(Input, AMessageAfterAnUnfinishedLineStartsOnItsOwn) {
  const struct {
    const char* name;
    const char* keys;
    const char* screen;
  } cases[] = {
      {"Ctrl-D twice after the text", "5 3\x04\x04",
       "5 3\r\nwyszukiwanie_binarne: dane skonczyly sie przed zerem\r\n"},
      {"Ctrl-D on a line of its own", "5 3\n\x04",
       "5 3\r\nwyszukiwanie_binarne: dane skonczyly sie przed zerem\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run;
    ASSERT_TRUE(run.WaitFor("Podaj liczby do posortowania i wyszukania\r\n"));
    run.Type(c.keys);
    EXPECT_TRUE(run.WaitFor("dane skonczyly sie przed zerem\r\n", 10s));
    EXPECT_NE(run.Screen().find(c.screen), std::string::npos) << run.Screen();
    ASSERT_TRUE(run.WaitFor(std::string(kPausePrompt), 10s));
    run.Type("k");
    EXPECT_EQ(run.Status(), 1);
  }
}

TEST(Terminal, ProgressIsErasedWhenTheWindowNarrowsDuringTheSort) {
  if (!Tmux::Installed()) GTEST_SKIP() << "needs tmux";
  const LongSortInput input;
  // The test on one CPU, and so the tmux server it starts, and the program.
  if (LongSortInput::kOnOneCpu) {
    ASSERT_EQ(test::KeepToOneCpu(), 0);
  }
  Tmux tmux;
  tmux.Run({"new-session", "-d", "-s", "wb", "-x", "60", "-y", "12",
            std::string("printf 'start\\n'; ") + WB_PROGRAM + " < " +
                input.path() + " > /dev/null; echo rc=$?; sleep 600"});
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  const auto wait_for = [&](std::string_view start) {
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> rows = tmux.Rows();
      if (HasRowStarting(rows, start) || HasRowStarting(rows, "rc=")) {
        return rows;
      }
      usleep(20'000);
    }
    return std::vector<std::string>{};
  };
  // The whole line first, on 60 columns; then a window narrower than it,
  // which tmux rewraps onto two rows.
  ASSERT_TRUE(HasRowStarting(wait_for("wyszukiwanie_binarne: sortowanie "),
                             "wyszukiwanie_binarne: sortowanie "));
  tmux.Run({"resize-window", "-t", "wb", "-x", "20"});
  // The next draw, if the sort has not ended by then, stands alone on the
  // screen.
  if (const std::vector<std::string> rows = wait_for("sortowanie ");
      !HasRowStarting(rows, "rc=")) {
    ASSERT_EQ(rows.size(), 2u) << testing::PrintToString(rows);
    EXPECT_EQ(rows[0], "start");
    EXPECT_EQ(rows[1].rfind("sortowanie ", 0), 0u) << rows[1];
    EXPECT_EQ(rows[1].find('%'), rows[1].size() - 1) << rows[1];
  }
  // Once it has ended, nothing of the line is left, in the window or in its
  // history.
  EXPECT_EQ(wait_for("rc="), (std::vector<std::string>{"start", "rc=0"}));
}

// The Windows build's pause under Wine, on a real terminal, which Wine
// turns into a console. windows/test.sh runs this with the program and
// Wine's loader named; elsewhere it is skipped.
#define WB_SKIP_WITHOUT_WINE()                                               \
  if (!test::WineNamed()) {                                                  \
    GTEST_SKIP() << "needs WB_WINE_PROGRAM and WB_WINE64 (windows/test.sh)"; \
  }

TEST(WindowsPauseUnderWine, WaitsForOneKeyWithoutEcho) {
  WB_SKIP_WITHOUT_WINE();
  TerminalRun run(UnderWine());
  ReachThePauseUnderWine(run);
  if (HasFatalFailure()) return;
  EXPECT_EQ(run.Drain(500ms), "");
  EXPECT_EQ(run.Status(0ms), -1) << "ended without a key";
  run.Type("k");
  EXPECT_EQ(run.Status(60s), 0);
  EXPECT_EQ(run.Drain(200ms).find('k'), std::string::npos)
      << "the key is echoed";
}

// Every key ends the pause at once, whole, and the line is ended however
// the pause ends: Ctrl-C ends the program as on Windows, with
// STATUS_CONTROL_C_EXIT (0xC000013A), of which a Unix parent sees 0x3A.
TEST(WindowsPauseUnderWine, EveryKeyEndsItAndTheLine) {
  WB_SKIP_WITHOUT_WINE();
  const struct {
    const char* name;
    const char* keys;
    int status;
  } cases[] = {
      {"Escape", "\033", 0}, {"F5", "\033[15~", 0},    {"Up", "\033[A", 0},
      {"a letter", "k", 0},  {"Ctrl-C", "\x03", 0x3a},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun run(UnderWine());
    ReachThePauseUnderWine(run);
    if (HasFatalFailure()) return;
    const std::size_t prompt = run.Screen().rfind(". . .");
    run.Type(c.keys);
    // Not the next key: none comes.
    const int status = run.Status(30s);
    EXPECT_EQ(status, c.status);
    if (status == -1) continue;  // Wine still holds the terminal
    run.Drain(200ms);
    EXPECT_NE(run.Screen().find('\n', prompt), std::string::npos)
        << "the pause's line is not ended";
    EXPECT_EQ(run.Unread(), "") << "left for the shell";
  }
}

}  // namespace
}  // namespace wb
