#include "steps/schema.h"

#include <initializer_list>

#include "steps/steps.h"

namespace wb::schema {
namespace {

using P = Presence;
using T = Type;

constexpr std::string_view kPhases[] = {"before", "after"};
constexpr std::string_view kOrders[] = {"=", ">", "<"};
// The line of the routines' code a step ends on, named as the page lists
// them (web/site/steps/listing.js).
constexpr std::string_view kSortLines[] = {"sort"};
constexpr std::string_view kPassLines[] = {"passLoop"};
constexpr std::string_view kCompareLines[] = {"compare", "exchange"};
constexpr std::string_view kPassEndLines[] = {"pairLoop"};  // j < n fails
constexpr std::string_view kSortEndLines[] = {"sortEnd"};
// The return of -1 for an empty range, or the way on from the middle.
constexpr std::string_view kCallLines[] = {"empty", "found", "left", "right"};
// The return that made the answer.
constexpr std::string_view kResultLines[] = {"found", "empty"};
constexpr std::string_view kLineMeaning = "the line of code the step ends on";

constexpr Field kSort[] = {
    {"n", T::kUnsigned, P::kAlways, "the numbers given"},
    {"values", T::kValues, P::kSmallTable, "the table before the sort"},
    {"line", T::kChoice, P::kAlways, kLineMeaning, kSortLines},
};
constexpr Field kPass[] = {
    {"pass", T::kUnsigned, P::kAlways, "the pass beginning, from 1"},
    {"line", T::kChoice, P::kAlways, kLineMeaning, kPassLines},
};
constexpr Field kCompare[] = {
    {"pass", T::kUnsigned, P::kAlways, "the pass"},
    {"i", T::kUnsigned, P::kAlways, "slots i and i+1 compared"},
    {"left", T::kSigned, P::kAlways, "slot i's value before"},
    {"right", T::kSigned, P::kAlways, "slot i+1's value before"},
    {"exchanged", T::kBoolean, P::kAlways, "whether the two changed places"},
    {"line", T::kChoice, P::kAlways, kLineMeaning, kCompareLines},
};
constexpr Field kPassEnd[] = {
    {"pass", T::kUnsigned, P::kAlways, "the pass ended"},
    {"exchanges", T::kUnsigned, P::kAlways, "its exchanges"},
    {"sortedFrom", T::kUnsigned, P::kAlways,
     "slots sortedFrom..n hold their final values"},
    {"values", T::kValues, P::kAlways, "the table after it"},
    {"line", T::kChoice, P::kAlways, kLineMeaning, kPassEndLines},
};
constexpr Field kSketch[] = {
    {"phase", T::kChoice, P::kAlways, "before or after the sort", kPhases},
    {"buckets", T::kBuckets, P::kAlways,
     "at most kSketchBuckets, bucket b covering slots floor(b*n/B)+1 .. "
     "floor((b+1)*n/B)"},
};
constexpr Field kPassExchanges[] = {
    {"groups", T::kGroups, P::kAlways,
     "at most kSketchBuckets, covering passes 1..n in order: one a pass "
     "while the passes that exchange are fewer, then one for those that "
     "exchange nothing"},
};
constexpr Field kSortEnd[] = {
    {"n", T::kUnsigned, P::kAlways, "the numbers sorted"},
    {"passes", T::kUnsigned, P::kAlways, "n"},
    {"comparisons", T::kUnsigned, P::kAlways, "n(n-1)"},
    {"exchanges", T::kUnsigned, P::kAlways, "all the passes' exchanges"},
    {"lastExchangePass", T::kUnsigned, P::kAlways,
     "the last pass that exchanged, 0 for none"},
    {"ns", T::kNanos, P::kAlways,
     "the fast sort's time; null where the clock ticks at 1 us or coarser "
     "and the sort took under 100 of its ticks"},
    {"tickNs", T::kUnsigned, P::kAlways, "the clock's tick"},
    {"kernel", T::kString, P::kAlways, "the kernel that sorted"},
    {"line", T::kChoice, P::kAlways, kLineMeaning, kSortEndLines},
};
constexpr Field kCall[] = {
    {"depth", T::kUnsigned, P::kAlways, "the call, from 1"},
    {"lower", T::kSigned, P::kAlways, "the range's first slot"},
    {"upper", T::kSigned, P::kAlways, "its last slot"},
    {"sought", T::kSigned, P::kAlways, "the number sought"},
    {"empty", T::kBoolean, P::kEmpty, "the range holds nothing"},
    {"middle", T::kSigned, P::kProbed, "the slot probed"},
    {"value", T::kSigned, P::kProbed, "its value"},
    {"order", T::kChoice, P::kProbed, "the value against the sought", kOrders},
    {"line", T::kChoice, P::kAlways, kLineMeaning, kCallLines},
};
constexpr Field kResult[] = {
    {"position", T::kSigned, P::kAlways, "the answer, -1 for absent"},
    {"equalFrom", T::kSigned, P::kAlways,
     "the first slot holding the same value, or -1"},
    {"equalTo", T::kSigned, P::kAlways, "the last, or -1"},
    {"calls", T::kUnsigned, P::kAlways, "the calls made"},
    {"probes", T::kUnsigned, P::kAlways, "those that probed a middle"},
    {"sought", T::kSigned, P::kAlways, "the number sought"},
    {"insertAt", T::kUnsigned, P::kAbsent,
     "the slot it would take, 1..n+1: the values from there on are greater"},
    {"linearChecks", T::kUnsigned, P::kAlways,
     "the checks of a linear search of the table as entered: the first "
     "equal's position in the order typed, or n when absent"},
    {"line", T::kChoice, P::kAlways, kLineMeaning, kResultLines},
};

constexpr Kind kKinds[] = {
    {"sort", Tables::kAll, "before the sort", kSort},
    {"pass", Tables::kSmall, "a pass begins", kPass},
    {"compare", Tables::kSmall, "one comparison", kCompare},
    {"passEnd", Tables::kSmall, "a pass ends", kPassEnd},
    {"sketch", Tables::kLarge, "the table whole, before and after the sort",
     kSketch},
    {"passExchanges", Tables::kLarge,
     "the exchanges pass by pass, between the two sketches", kPassExchanges},
    {"sortEnd", Tables::kAll, "the sort's totals", kSortEnd},
    {"call", Tables::kAll, "one call of wyszukanie", kCall},
    {"result", Tables::kAll, "the search's answer", kResult},
};

constexpr std::string_view TypeName(Type type) {
  switch (type) {
    case T::kUnsigned:
      return "unsigned";
    case T::kSigned:
      return "signed";
    case T::kBoolean:
      return "boolean";
    case T::kString:
      return "string";
    case T::kChoice:
      return "choice";
    case T::kNanos:
      return "nanos";
    case T::kValues:
      return "values";
    case T::kBuckets:
      return "buckets";
    case T::kGroups:
      return "groups";
  }
  return "";
}

constexpr std::string_view PresenceName(Presence presence) {
  switch (presence) {
    case P::kAlways:
      return "always";
    case P::kSmallTable:
      return "smallTable";
    case P::kProbed:
      return "probed";
    case P::kEmpty:
      return "empty";
    case P::kAbsent:
      return "absent";
  }
  return "";
}

constexpr std::string_view TablesName(Tables tables) {
  switch (tables) {
    case Tables::kAll:
      return "all";
    case Tables::kSmall:
      return "small";
    case Tables::kLarge:
      return "large";
  }
  return "";
}

// Appends the pieces; GCC 12 warns falsely of overlaps in chains of +.
void Add(std::string& to, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) to.append(piece);
}

}  // namespace

std::span<const Kind> Kinds() { return kKinds; }

const Kind* FindKind(std::string_view name) {
  for (const Kind& kind : kKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

std::string PageModule() {
  std::string js;
  Add(js,
      {"// The step records' shape, as the program writes them. Made by the\n"
       "// step_schema tool from src/steps/schema.cc; do not edit:\n"
       "// `cmake --build build --target step-schema` writes it anew.\n\n"
       "// Tables up to this size come with their values after every pass.\n"
       "export const kStepsTableMost = ",
       std::to_string(kStepsTableMost),
       ";\n// Up to this size the console also shows every comparison.\n"
       "export const kStepsComparisonsMost = ",
       std::to_string(kStepsComparisonsMost),
       ";\n// A large table is sketched as at most this many groups.\n"
       "export const kSketchBuckets = ",
       std::to_string(kSketchBuckets),
       ";\n\n// kind -> { tables, fields: [{ key, type, presence, choices }] "
       "}\n"
       "export const kRecordShapes = Object.freeze({\n"});
  for (const Kind& kind : kKinds) {
    Add(js, {"  ", kind.name, ": Object.freeze({ tables: '",
             TablesName(kind.tables), "', fields: Object.freeze([\n"});
    for (const Field& field : kind.fields) {
      Add(js, {"    Object.freeze({ key: '", field.key, "', type: '",
               TypeName(field.type), "', presence: '",
               PresenceName(field.presence), "'"});
      if (!field.choices.empty()) {
        js += ", choices: Object.freeze([";
        for (const std::string_view choice : field.choices) {
          if (choice != field.choices.front()) js += ", ";
          Add(js, {"'", choice, "'"});
        }
        js += "])";
      }
      js += " }),\n";
    }
    js += "  ]) }),\n";
  }
  js += "});\n";
  return js;
}

std::string DocTable() {
  const std::string most = std::to_string(kStepsTableMost);
  std::string md = "| `e` | tables | fields |\n|---|---|---|\n";
  for (const Kind& kind : kKinds) {
    Add(md,
        {"| `", kind.name, "` | ",
         kind.tables == Tables::kAll     ? "all"
         : kind.tables == Tables::kSmall ? "n <= "
                                         : "n > ",
         kind.tables == Tables::kAll ? "" : most, " | ", kind.meaning, ": "});
    for (const Field& field : kind.fields) {
      if (&field != kind.fields.data()) md += "; ";
      Add(md, {"`", field.key, "` (", TypeName(field.type)});
      if (!field.choices.empty()) {
        md += ":";
        for (const std::string_view choice : field.choices) {
          Add(md, {" `", choice, "`"});
        }
      }
      switch (field.presence) {
        case P::kAlways:
          break;
        case P::kSmallTable:
          Add(md, {", when n <= ", most});
          break;
        case P::kProbed:
          md += ", unless empty";
          break;
        case P::kEmpty:
          md += ", only when empty";
          break;
        case P::kAbsent:
          md += ", only when absent";
          break;
      }
      Add(md, {") ", field.meaning});
    }
    md += " |\n";
  }
  Add(md, {"\nkStepsTableMost = ", most,
           ", kStepsComparisonsMost = ", std::to_string(kStepsComparisonsMost),
           ", kSketchBuckets = ", std::to_string(kSketchBuckets), ".\n"});
  return md;
}

}  // namespace wb::schema
