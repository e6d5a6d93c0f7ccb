// The step events as JSON Lines, for the page to draw: one object a line,
// plain ASCII, keys in a fixed order, the console's words in "text".
#include <algorithm>
#include <type_traits>

#include "steps/schema.h"
#include "steps/steps.h"

namespace wb {
namespace {

using schema::Type;

// Each method writes a field as one of the shape's types, and tells
// `written`, where there is one, which: the test holds that to the shape.
class Record {
 public:
  // "e" is written here without a comma, so each later field can start with one. It does not go
  // through Key, so `written` does not list it.
  Record(std::string_view kind, WrittenTypes* written) : written_(written) {
    text_ = "{\"e\":\"";
    text_.append(kind).push_back('"');
  }
  // Integers in decimal: unsigned the counts, passes and slots, signed the
  // table's values, the search's bounds and what may be -1 for none.
  Record& Signed(std::string_view key, std::int64_t value) {
    Key(key, Type::kSigned).append(std::to_string(value));
    return *this;
  }
  Record& Unsigned(std::string_view key, std::uint64_t value) {
    Key(key, Type::kUnsigned).append(std::to_string(value));
    return *this;
  }
  // Like the other field methods this returns the record itself, so calls can be chained; their
  // order is the order of the fields.
  Record& Boolean(std::string_view key, bool value) {
    Key(key, Type::kBoolean).append(value ? "true" : "false");
    return *this;
  }
  Record& String(std::string_view key, std::string_view value) {
    Text(Key(key, Type::kString), value);
    return *this;
  }
  // One of the field's strings.
  Record& Choice(std::string_view key, std::string_view value) {
    // The text comes out as String writes it; only the type told to `written` differs.
    Text(Key(key, Type::kChoice), value);
    return *this;
  }
  Record& Nanos(std::string_view key, std::optional<std::uint64_t> ns) {
    // An unmeasured time is null and not 0, because 0 is a time that can be measured.
    Key(key, Type::kNanos).append(ns ? std::to_string(*ns) : "null");
    return *this;
  }
  Record& Values(std::string_view key, const std::int32_t* values,
                 std::size_t n) {
    // Key returns the record's own text, so what is added to it lands right after the colon. With
    // n = 0 this writes [].
    std::string& text = Key(key, Type::kValues);
    text.push_back('[');
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) text.push_back(',');
      text.append(std::to_string(values[i]));
    }
    text.push_back(']');
    return *this;
  }
  // Bucket b covers slots floor(b*n/B)+1 .. floor((b+1)*n/B).
  Record& Buckets(std::string_view key, const std::int32_t* values,
                  std::size_t n) {
    std::string& text = Key(key, Type::kBuckets);
    text.push_back('[');
    // No more buckets than values, so each bucket holds at least one; with an empty one there
    // would be no least or greatest to read below.
    const std::size_t buckets = std::min(n, kSketchBuckets);
    for (std::size_t b = 0; b < buckets; ++b) {
      // Counted from 0, with `to` not included. One bucket starts where the one before ends, so no
      // value is missed or taken twice: 5 values in 2 buckets give 0..2 and 2..5, that is slots
      // 1-2 and 3-5.
      const std::size_t from = b * n / buckets;
      const std::size_t to = (b + 1) * n / buckets;
      const auto [least, most] =
          std::minmax_element(values + from, values + to);
      if (b > 0) text.push_back(',');
      text.push_back('[');
      text.append(std::to_string(*least)).push_back(',');
      text.append(std::to_string(*most)).push_back(']');
    }
    text.push_back(']');
    return *this;
  }
  // [first, last, exchanges] for each group of passes.
  Record& Groups(std::string_view key, std::span<const PassGroup> groups) {
    std::string& text = Key(key, Type::kGroups);
    text.push_back('[');
    for (const PassGroup& g : groups) {
      // Only the first group has the address where the span starts, so the comma is left out just
      // there. This needs the loop to go by reference.
      if (&g != groups.data()) text.push_back(',');
      text.push_back('[');
      text.append(std::to_string(g.first)).push_back(',');
      text.append(std::to_string(g.last)).push_back(',');
      text.append(std::to_string(g.exchanges)).push_back(']');
    }
    text.push_back(']');
    return *this;
  }
  // Has to come last: it adds "text", closes the object and the line, and moves the string out,
  // after which the record must not be used.
  std::string Done(const StepEvent& event) {
    Text(Key("text", Type::kString), StepText(event));
    text_.append("}\n");
    return std::move(text_);
  }

 private:
  // The start of every field after "e". It notes the type when asked to, writes comma, name and
  // colon, and returns the text for the value. The name is not escaped, so it must hold no quote
  // or backslash.
  std::string& Key(std::string_view key, Type type) {
    if (written_ != nullptr) written_->emplace_back(key, type);
    text_.append(",\"").append(key).append("\":");
    return text_;
  }
  // Handles quotes, backslashes and line ends. Other control characters would pass unescaped and
  // break the JSON, so callers must not send them.
  static void Text(std::string& text, std::string_view value) {
    text.push_back('"');
    for (const char c : value) {
      if (c == '"' || c == '\\') {
        text.push_back('\\');
        text.push_back(c);
      } else if (c == '\n') {
        text.append("\\n");
      } else {
        text.push_back(c);  // the step texts are printable ASCII
      }
    }
    text.push_back('"');
  }

  // Null when only the text is wanted. Otherwise it points to the caller's list, which must
  // outlive the record.
  WrittenTypes* written_;
  std::string text_;
};

// One branch for each kind of event, shared by StepRecord and StepRecordTypes, so the types
// reported are those of the record really written.
std::string Write(const StepEvent& event, WrittenTypes* written) {
  const auto start = [written](std::string_view kind) {
    return Record(kind, written);
  };
  return std::visit(
      Overloaded{
          [&](const step::Sort& e) {
            Record record = start("sort");
            record.Unsigned("n", e.n);
            // The same limit as in SortText. For a larger table the key is missing; it is not
            // written as an empty array.
            if (e.n <= kStepsTableMost) record.Values("values", e.values, e.n);
            return record.Choice("line", "sort").Done(event);
          },
          [&](const step::Pass& e) {
            return start("pass")
                .Unsigned("pass", e.pass)
                .Choice("line", "passLoop")
                .Done(event);
          },
          [&](const step::Compare& e) {
            // "line" depends on the outcome here: "exchange" when the pair was swapped, else
            // "compare".
            return start("compare")
                .Unsigned("pass", e.pass)
                .Unsigned("i", e.i)
                .Signed("left", e.left)
                .Signed("right", e.right)
                .Boolean("exchanged", e.exchanged)
                .Choice("line", e.exchanged ? "exchange" : "compare")
                .Done(event);
          },
          [&](const step::PassEnd& e) {
            // The values are written whatever n is, so it is up to the sender to raise this event
            // for small tables only.
            return start("passEnd")
                .Unsigned("pass", e.pass)
                .Unsigned("exchanges", e.exchanges)
                .Unsigned("sortedFrom", e.sorted_from)
                .Values("values", e.values, e.n)
                .Choice("line", "pairLoop")
                .Done(event);
          },
          [&](const step::Sketch& e) {
            return start("sketch")
                .Choice("phase", e.after ? "after" : "before")
                .Buckets("buckets", e.values, e.n)
                .Done(event);
          },
          [&](const step::PassExchanges& e) {
            return start("passExchanges")
                .Groups("groups", e.groups)
                .Done(event);
          },
          [&](const step::SortEnd& e) {
            // Widened first, since the comparisons below are a product: n = 20 gives 380. The 0
            // for an empty table keeps n - 1 from wrapping.
            const std::uint64_t n = e.n;
            Record record = start("sortEnd");
            record.Unsigned("n", n)
                .Unsigned("passes", n)
                .Unsigned("comparisons", n * (n > 0 ? n - 1 : 0))
                .Unsigned("exchanges", e.exchanges)
                .Unsigned("lastExchangePass", e.last_exchange_pass);
            // The tick is a clock's resolution, never below 1 ns.
            return record.Nanos("ns", MeasuredNanos(e))
                .Unsigned("tickNs", static_cast<std::uint64_t>(e.tick.count()))
                .String("kernel", e.kernel)
                .Choice("line", "sortEnd")
                .Done(event);
          },
          [&](const step::Call& e) {
            Record record = start("call");
            record.Unsigned("depth", e.depth)
                .Signed("lower", e.lower)
                .Signed("upper", e.upper)
                .Signed("sought", e.sought);
            // "empty" is present only when true, and then takes the place of "middle", "value" and
            // "order", which an empty range does not have.
            if (e.empty) {
              record.Boolean("empty", true).Choice("line", "empty");
            } else {
              // "order" sets the value at the middle against the number sought: 7 against 4 gives
              // ">" and the line "left".
              const bool found = e.value == e.sought;
              const bool left = e.value > e.sought;
              record.Signed("middle", e.middle)
                  .Signed("value", e.value)
                  .Choice("order", found  ? "="
                                   : left ? ">"
                                          : "<")
                  .Choice("line", found  ? "found"
                                  : left ? "left"
                                         : "right");
            }
            return record.Done(event);
          },
          [&](const step::Result& e) {
            Record record = start("result");
            record.Signed("position", e.position)
                .Signed("equalFrom", e.equal_from)
                .Signed("equalTo", e.equal_to)
                .Unsigned("calls", e.calls)
                .Unsigned("probes", e.probes)
                .Signed("sought", e.sought);
            // A slot, 1..n+1, written only when the number is absent.
            if (e.position < 1) {
              record.Unsigned("insertAt",
                              static_cast<std::uint32_t>(e.insert_at));
            }
            // "line" matches the search's last call, which ends either with the number found or
            // with an empty range.
            return record.Unsigned("linearChecks", e.linear_checks)
                .Choice("line", e.position >= 1 ? "found" : "empty")
                .Done(event);
          }},
      event);
}

}  // namespace

std::string StepRecord(const StepEvent& event) {
  return Write(event, nullptr);
}

// Writes the whole record and drops its text; only the list of types is kept.
WrittenTypes StepRecordTypes(const StepEvent& event) {
  WrittenTypes written;
  Write(event, &written);
  return written;
}

// Unlike ConsoleSteps::On this leaves out no event; each becomes one line of the batch.
void JsonSteps::On(const StepEvent& event) {
  batch_ += StepRecord(event);
  // A pass of a small table is a few records; the page gets the sort and
  // the search whole, in a batch or two each.
  constexpr std::size_t kBatch = 64 * 1024;
  // Checked after the record is added, so a batch holds whole lines and passes the limit by less
  // than its last record. The ends of the sort and of the search send at once, so nothing finished
  // is left waiting.
  if (batch_.size() >= kBatch || std::holds_alternative<step::SortEnd>(event) ||
      std::holds_alternative<step::Result>(event)) {
    Flush();
  }
}

// An empty batch is not sent, so an extra call does no harm. The batch is cleared once send_
// returns; a receiver that was given only a view must have copied it by then.
void JsonSteps::Flush() {
  if (batch_.empty()) return;
  send_(batch_);
  batch_.clear();
}

}  // namespace wb
