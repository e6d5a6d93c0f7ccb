// The teaching view (--kroki): what the bubble sort and the binary search
// do, as events to a listener. One listener renders them as the console's
// lines on standard output, each starting with kStepLead, which the
// dialogue's own lines never do, so dropping them leaves exactly the
// dialogue; another as JSON Lines, one record an event, for the page to
// draw. Both take their words from StepText, so they cannot disagree.
#ifndef WB_STEPS_STEPS_H_
#define WB_STEPS_STEPS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sort/inversions.h"

namespace wb {

inline constexpr std::string_view kStepLead = "| ";
// No step line is wider, lead included.
inline constexpr std::size_t kStepColumns = 80;
// Tables up to this size are shown after every pass of the sort, and the
// search's range is drawn over them; a larger one would not fit a screen.
inline constexpr std::size_t kStepsTableMost = 20;
// Up to this size the console also shows every comparison.
inline constexpr std::size_t kStepsComparisonsMost = 10;
// A large table is sketched as at most this many groups of positions.
inline constexpr std::size_t kSketchBuckets = 1024;

// The events. Slots are counted from 1; `values` points at slot 1 of the
// table as it stands when the event is reported, n values.
namespace step {
struct Sort {  // before the sort
  std::size_t n;
  const std::int32_t* values;
};
struct Pass {  // a pass begins (n <= kStepsTableMost only)
  std::size_t pass;
  std::size_t n;
  const std::int32_t* values;
};
struct Compare {  // slots i and i + 1, their values before the comparison
  std::size_t pass;
  std::size_t i;
  std::int32_t left;
  std::int32_t right;
  bool exchanged;
  std::size_t n;
  const std::int32_t* values;
};
struct PassEnd {
  std::size_t pass;
  std::uint64_t exchanges;
  std::size_t sorted_from;  // slots sorted_from..n hold their final values
  std::size_t n;
  const std::int32_t* values;
  std::uint32_t moved;  // bit i - 1: slot i took part in an exchange
};
struct Sketch {  // n > kStepsTableMost: the table before or after the sort
  bool after;
  std::size_t n;
  const std::int32_t* values;
};
struct PassExchanges {  // n > kStepsTableMost: the exchanges pass by pass
  std::span<const PassGroup> groups;  // covering passes 1..n in order
};
struct SortEnd {
  std::size_t n;
  std::uint64_t exchanges;
  std::size_t last_exchange_pass;  // 0 when none exchanged
  std::chrono::nanoseconds took;   // the kernel's sort alone
  std::chrono::nanoseconds tick;   // the clock's resolution
  std::string_view kernel;
};
struct Call {  // one call of wyszukanie
  std::size_t depth;
  std::int32_t lower;
  std::int32_t upper;
  std::int32_t sought;
  bool empty;  // the range holds nothing; middle and value mean nothing
  std::int32_t middle;
  std::int32_t value;
  std::size_t n;
  const std::int32_t* values;
};
struct Result {
  std::int32_t position;    // -1: absent
  std::int32_t equal_from;  // the slots holding the same value, or -1
  std::int32_t equal_to;
  std::size_t calls;
  std::size_t probes;  // the calls that probed a middle
  std::int32_t sought;
  // Absent: the slot it would take, 1..n + 1 (the values from there on are
  // greater); present: its position.
  std::int32_t insert_at;
  // What a linear search of the table as entered checks: the numbers up to
  // the first equal one in the order typed, or n when it is absent.
  std::size_t linear_checks;
  std::size_t n;
  const std::int32_t* values;
};
}  // namespace step

using StepEvent =
    std::variant<step::Sort, step::Pass, step::Compare, step::PassEnd,
                 step::Sketch, step::PassExchanges, step::SortEnd,
                 step::Call, step::Result>;

// For std::visit of an event: one function for each kind.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

class StepListener {
 public:
  virtual ~StepListener() = default;
  virtual void On(const StepEvent& event) = 0;
};

// The listener the sort and the search report to; none (nullptr) until
// set, and then they report nothing and cost nothing.
void SetStepListener(StepListener* listener);
StepListener* CurrentStepListener();

// The steady clock's resolution here, measured once.
std::chrono::nanoseconds ClockTick();

// The sort's time in ns, or nothing where the clock ticks too coarsely to
// measure it (the browser's).
std::optional<std::uint64_t> MeasuredNanos(const step::SortEnd& end);

// The words of an event as the console shows them, lines joined by '\n',
// without the lead or a last line end; for an event the console does not
// show at this size, the words it would show.
std::string StepText(const StepEvent& event);

// Whether the console shows an event: not the comparisons and passes'
// beginnings of a table of more than kStepsComparisonsMost, nor the
// pictures of a large table's whole (sketches, exchanges by pass).
bool ShownOnConsole(const StepEvent& event);

// The event as one JSON record, with its line end.
std::string StepRecord(const StepEvent& event);

namespace schema {
enum class Type;  // schema.h
}
// Each field of the event's record, "text" last, with the type of the
// shape it was written as: for the test that holds the writer to the shape.
using WrittenTypes = std::vector<std::pair<std::string_view, schema::Type>>;
WrittenTypes StepRecordTypes(const StepEvent& event);

// The console's step lines, each with its lead and line end, on `out`.
class ConsoleSteps : public StepListener {
 public:
  explicit ConsoleSteps(std::ostream& out) : out_(out) {}
  void On(const StepEvent& event) override;

 private:
  std::ostream& out_;
};

// The records in batches, handed to `send` whole lines at a time: at the
// end of the sort and of the search, and whenever a batch grows large.
class JsonSteps : public StepListener {
 public:
  explicit JsonSteps(std::function<void(std::string_view)> send)
      : send_(std::move(send)) {}
  ~JsonSteps() override { Flush(); }
  void On(const StepEvent& event) override;
  void Flush();

 private:
  std::function<void(std::string_view)> send_;
  std::string batch_;
};

// Every event to both.
class StepTee : public StepListener {
 public:
  StepTee(StepListener& first, StepListener& second)
      : first_(first), second_(second) {}
  void On(const StepEvent& event) override {
    first_.On(event);
    second_.On(event);
  }

 private:
  StepListener& first_;
  StepListener& second_;
};

}  // namespace wb

#endif  // WB_STEPS_STEPS_H_
