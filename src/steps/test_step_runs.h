// For the tests of the steps and their records: the sort and the search of
// the program's table with both renderings of their steps listening, the
// records' words, and tables to run them on.
#ifndef WB_STEPS_TEST_STEP_RUNS_H_
#define WB_STEPS_TEST_STEP_RUNS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "search.h"
#include "steps/steps.h"
#include "steps/test_steps.h"
#include "table.h"
#include "table_sort.h"

namespace wb::test {

// Puts `values` into slots 1..n; the slots beyond stay as they are.
inline void SetTable(const std::vector<std::int32_t>& values) {
  Tab[0] = static_cast<std::int32_t>(values.size());
  std::copy(values.begin(), values.end(), Tab + 1);
}

struct Caught {
  std::string console;               // the step lines, with their leads
  std::vector<std::string> records;  // one JSON record each
};

// Sorts the table and searches it for `sought`, as the dialogue does, with
// both renderings listening.
inline Caught SortAndSearch(std::int32_t sought) {
  std::ostringstream console_out;
  ConsoleSteps console(console_out);
  std::string jsonl;
  {
    JsonSteps records([&jsonl](std::string_view batch) {
      EXPECT_EQ(batch.back(), '\n');  // whole lines only
      jsonl += batch;
    });
    StepTee both(console, records);
    ListenerSet set(&both);
    sortowanie_babelkowe();
    ReportSearchResult(wyszukanie(1, Tab[0], sought));
  }
  Caught caught{console_out.str(), {}};
  std::istringstream lines(jsonl);
  for (std::string line; std::getline(lines, line);) {
    caught.records.push_back(line);
  }
  return caught;
}

// A record's "text", unescaped.
inline std::string TextOf(const std::string& record) {
  const std::string key = ",\"text\":\"";
  const std::size_t at = record.find(key);
  EXPECT_NE(at, std::string::npos) << record;
  EXPECT_TRUE(record.ends_with("\"}")) << record;
  if (at == std::string::npos) return "";
  std::string text;
  for (std::size_t i = at + key.size(); i + 2 < record.size(); ++i) {
    if (record[i] == '\\') {
      ++i;
      text += record[i] == 'n' ? '\n' : record[i];
    } else {
      text += record[i];
    }
  }
  return text;
}

// Few distinct values, any, or the two limits of int32, and the limits now
// and then among the others.
inline std::vector<std::int32_t> RandomValues(std::mt19937& random,
                                              std::size_t n) {
  std::vector<std::int32_t> values(n);
  const int kind = static_cast<int>(random() % 3);
  for (auto& v : values) {
    if (kind == 0) {
      v = static_cast<std::int32_t>(random() % 5) - 2;
    } else if (kind == 1 && random() % 6 != 0) {
      v = static_cast<std::int32_t>(random());
    } else {
      v = random() % 2 ? INT32_MAX : INT32_MIN;
    }
  }
  return values;
}

}  // namespace wb::test

#endif  // WB_STEPS_TEST_STEP_RUNS_H_
