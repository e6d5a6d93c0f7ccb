// The dialogue in this process, on standard streams of the test's own: an
// output that fails stops it at its next flush, before it sorts or reads
// on for the number to look for; and what the page is handed of the steps,
// and when.
#include "dialogue.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "steps/steps.h"
#include "steps/test_steps.h"
#include "table.h"
#include "token.h"

namespace wb {
namespace {

// Takes `room` bytes, then refuses every write, as a full disk does.
class FullAfter : public std::streambuf {
 public:
  explicit FullAfter(std::size_t room) : room_(room) {}
  const std::string& taken() const { return taken_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    if (taken_.size() == room_) return traits_type::eof();
    taken_.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t room_;
  std::string taken_;
};

class DialogueTest : public testing::Test {
 protected:
  struct Outcome {
    int status;
    std::string out;
    std::string err;
    std::vector<std::int32_t> table;   // slots 1 to n as the dialogue left them
    std::optional<std::int32_t> next;  // the number the input holds next
  };

  // The dialogue on `input`, with standard output refusing writes after
  // `room` bytes, and its steps told to `steps` if given.
  Outcome Run(const std::string& input, std::size_t room,
              StepListener* steps = nullptr) {
    std::stringbuf in(input);
    FullAfter out(room);
    std::streambuf* const old_in = std::cin.rdbuf(&in);
    std::streambuf* const old_out = std::cout.rdbuf(&out);
    in_ = &in;
    out_ = &out;
    Tab[0] = 0;
    testing::internal::CaptureStderr();
    int status = 0;
    {
      test::ListenerSet set(steps);
      status = RunDialogue();
    }
    std::string err = testing::internal::GetCapturedStderr();
    in_ = nullptr;
    out_ = nullptr;
    std::cout.clear();
    std::cin.rdbuf(old_in);
    std::cout.rdbuf(old_out);
    ResetProblems();
    testing::internal::CaptureStderr();  // the next number may be junk
    const std::optional<std::int32_t> next = ReadNumber(in);
    testing::internal::GetCapturedStderr();
    ResetProblems();
    return {status, out.taken(), err, {Tab + 1, Tab + 1 + Tab[0]}, next};
  }

  // While Run runs: the input, and what the dialogue has written so far
  // (unbuffered, so all of it).
  std::stringbuf* in_ = nullptr;
  const FullAfter* out_ = nullptr;
};

// A field's value in a record: what follows its key up to the next comma.
std::string Field(const std::string& record, std::string_view key) {
  std::string lead = "\"";
  lead.append(key).append("\":");
  const std::size_t at = record.find(lead);
  if (at == std::string::npos) return "";
  const std::size_t from = at + lead.size();
  return record.substr(from, record.find_first_of(",}", from) - from);
}

#if defined(__EMSCRIPTEN__)
// clang-format off
// This thread's clock as a browser's without cross-origin isolation: in
// steps of 100 us. Under Node the program's clock reads process.hrtime.
EM_JS(void, CoarsenThisThreadsClock, (), {
  var exact = process.hrtime;
  process.wbExactHrtime = exact;
  process.hrtime = function() {
    var t = exact.call(process);
    return [t[0], t[1] - t[1] % 100000];
  };
});
EM_JS(void, RestoreThisThreadsClock, (), {
  process.hrtime = process.wbExactHrtime;
});
// clang-format on

class CoarseClock {
 public:
  CoarseClock() { CoarsenThisThreadsClock(); }
  ~CoarseClock() { RestoreThisThreadsClock(); }
  CoarseClock(const CoarseClock&) = delete;
  CoarseClock& operator=(const CoarseClock&) = delete;
};
#endif

// The sort's end as the page gets it: its time, or null where the clock
// ticks too coarsely for so short a sort (a browser's; here, under Node,
// this thread's clock made to tick as a page's does), which the page shows
// as too short rather than as 0 ns. Natively the clock ticks in
// nanoseconds and the sort is measured. First of the steps' tests here:
// the clock's tick is measured once, at the first sort that shows steps.
TEST_F(DialogueTest, HandsOverTheSortsTimeOrNullUnderTheClocksTick) {
#if defined(__EMSCRIPTEN__)
  const CoarseClock clock;
#endif
  std::string records;
  JsonSteps json([&records](std::string_view batch) { records += batch; });
  ASSERT_EQ(Run("5 3 8 0 8\n", std::string::npos, &json).status, 0);
  const std::size_t at = records.find("{\"e\":\"sortEnd\"");
  ASSERT_NE(at, std::string::npos) << records;
  const std::string end = records.substr(at, records.find('\n', at) - at);
  const std::string ns = Field(end, "ns");
#if defined(__EMSCRIPTEN__)
  EXPECT_EQ(ns, "null") << end;
  EXPECT_EQ(Field(end, "tickNs"), "100000") << end;
#else
  const bool measured = !ns.empty() && ns != "0" &&
                        ns.find_first_not_of("0123456789") == std::string::npos;
  // Where the system's clock ticks in microseconds (an emulated processor,
  // a 32-bit build's), so short a sort may be too short for it, as on a page.
  if (std::stoll(Field(end, "tickNs")) >= 1000) {
    EXPECT_TRUE(measured || ns == "null") << end;
  } else {
    EXPECT_TRUE(measured) << end;
  }
#endif
}

// The page draws the sort while the learner types the number to look for:
// the sort's records, its end among them, are handed over before the
// prompt for that number is written and before it is read; and the
// search's before the dialogue ends, after which the program waits for the
// pause's key. Pass by pass, and for a table too large for that.
TEST_F(DialogueTest, HandsTheSortOverBeforeAskingForTheNumber) {
  std::string large;
  for (int v = 25; v > 0; --v) large += std::to_string(v) + " ";
  for (const std::string& numbers : {std::string("5 3 8 "), large}) {
    const std::string input = numbers + "0 8\n";
    SCOPED_TRACE(input);
    struct Batch {
      std::string records;
      std::string out;             // written when it was handed over
      std::streamsize unread = 0;  // bytes of the input not yet read
    };
    std::vector<Batch> batches;
    JsonSteps json([&](std::string_view records) {
      // Left for the end, the batch would come after the dialogue.
      batches.push_back({std::string(records),
                         out_ != nullptr ? out_->taken() : "(ended)",
                         in_ != nullptr ? in_->in_avail() : -1});
    });
    ASSERT_EQ(Run(input, std::string::npos, &json).status, 0);
    const auto holds = [](std::string_view kind) {
      std::string lead = "{\"e\":\"";
      lead.append(kind).push_back('"');
      return [lead](const Batch& batch) {
        return batch.records.find(lead) != std::string::npos;
      };
    };
    const auto sort_end =
        std::find_if(batches.begin(), batches.end(), holds("sortEnd"));
    ASSERT_NE(sort_end, batches.end());
    EXPECT_EQ(sort_end->out.find("Podaj liczbe do wyszukania:"),
              std::string::npos)
        << sort_end->out;
    EXPECT_GE(sort_end->unread, 2) << "the number to look for was read first";
    EXPECT_TRUE(std::any_of(sort_end, batches.end(), holds("result")))
        << "the search's records were left for after the dialogue";
  }
}

TEST_F(DialogueTest, StopsAtTheFlushAfterAWriteError) {
  const std::string input = "5 3 8 0 8 4\n";
  const Outcome whole = Run(input, std::string::npos);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(whole.err, "");
  ASSERT_EQ(whole.next, 4);
  const std::string& out = whole.out;
  const std::size_t listing = out.find("Wprowadzone liczby\n");
  const std::size_t sorted = out.find("Wprowadzone liczby po posortowaniu");
  const std::size_t answer = out.find("Szukana liczba jest na pozycji:3\n");
  ASSERT_NE(answer, std::string::npos) << out;
  const std::vector<std::int32_t> entered = {5, 3, 8};
  const std::vector<std::int32_t> in_order = {3, 5, 8};
  const struct {
    const char* name;
    std::size_t room;
    std::vector<std::int32_t> table;  // what the sort left, if it ran
    std::int32_t next;                // the number still to be read
  } cases[] = {
      // Nothing read after the opening that could not be shown.
      {"the opening", 0, {}, 5},
      {"the opening's last byte", listing - 1, {}, 5},
      // Entered, but not sorted for an output that is gone.
      {"the first listing", listing, entered, 8},
      {"the first listing's line end", sorted - 1, entered, 8},
      // Sorted, but the number to look for is not read.
      {"the second listing", sorted, in_order, 8},
      {"the question's last byte", answer - 1, in_order, 8},
      {"the answer", answer, in_order, 4},
      {"the answer's line end", out.size() - 1, in_order, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = Run(input, c.room);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, out.substr(0, c.room));
    EXPECT_EQ(got.err,
              "wyszukiwanie_binarne: blad zapisu: blad wejscia-wyjscia\n");
    EXPECT_EQ(got.table, c.table);
    EXPECT_EQ(got.next, c.next);
  }
}

}  // namespace
}  // namespace wb
