// The step records' shape, written once. records.cc writes records of
// this shape, and its test holds every record to it; the page's reader
// (web/site/step-schema.js) and the table in doc/web.md are made from it by
// the step_schema tool, and a test fails when either is stale.
//
// Every record is one JSON object: "e", the kind, first; then the kind's
// fields in the order below, those it carries; "text", the console's words
// for the step, last.
#ifndef WB_STEPS_SCHEMA_H_
#define WB_STEPS_SCHEMA_H_

#include <span>
#include <string>
#include <string_view>

namespace wb::schema {

enum class Type {
  kUnsigned,  // an integer >= 0: counts, passes, slots
  kSigned,    // an integer: the table's values, the search's bounds
  kBoolean,
  kString,
  kChoice,   // one of the field's strings
  kNanos,    // an integer >= 0, or null where the clock could not tell
  kValues,   // [v, ...]: the table, slot 1 first
  kBuckets,  // [[least, most], ...]: groups of consecutive slots
  kGroups,   // [[first, last, exchanges], ...]: groups of passes
};

// When a record of its kind carries the field.
enum class Presence {
  kAlways,
  kSmallTable,  // when the record's n is at most kStepsTableMost
  kProbed,      // unless the call's range is empty
  kEmpty,       // only when the call's range is empty, and then true
  kAbsent,      // only when the number sought is absent (position -1)
};

// The tables a kind of record is written for.
enum class Tables { kAll, kSmall, kLarge };

struct Field {
  std::string_view key;
  Type type;
  Presence presence;
  std::string_view meaning;
  std::span<const std::string_view> choices = {};
};

struct Kind {
  std::string_view name;
  Tables tables;
  std::string_view meaning;
  std::span<const Field> fields;
};

std::span<const Kind> Kinds();
const Kind* FindKind(std::string_view name);

// The shape as an ES module for the page, and as a Markdown table.
std::string PageModule();
std::string DocTable();

}  // namespace wb::schema

#endif  // WB_STEPS_SCHEMA_H_
