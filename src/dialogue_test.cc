// The dialogue in this process, on standard streams of the test's own: an
// output that fails stops it at its next flush, before it sorts or reads
// on for the number to look for.
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"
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
  // `room` bytes.
  Outcome Run(const std::string& input, std::size_t room) {
    std::stringbuf in(input);
    FullAfter out(room);
    std::streambuf* const old_in = std::cin.rdbuf(&in);
    std::streambuf* const old_out = std::cout.rdbuf(&out);
    Tab[0] = 0;
    testing::internal::CaptureStderr();
    const int status = RunDialogue();
    std::string err = testing::internal::GetCapturedStderr();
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
};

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
