// The whole dialogue, less the closing pause, on arbitrary input, against a
// model of its output: the listing, the sorted listing and the report; and
// the same with the steps shown, once their lines are dropped.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "diagnostics.h"
#include "dialogue.h"
#include "model.h"
#include "steps/steps.h"
#include "steps/test_steps.h"
#include "streams.h"
#include "table.h"

namespace {

// Inputs with more values only take longer, to sort, not new paths.
constexpr std::size_t kMostValues = 500;

std::string Listing(const std::vector<std::int32_t>& values) {
  std::string text;
  for (std::int32_t v : values) text += std::to_string(v) + ", ";
  return text;
}

// A number as the steps write it: thousands apart from 10 000 on.
std::string Spaced(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string text = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && digits.size() > 4 && (digits.size() - i) % 3 == 0) text += ' ';
    text += digits[i];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace wb;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const model::Entry entry = model::Enter(model::Decode(bytes), kCapacity);
  if (entry.values.size() > kMostValues) return 0;

  std::vector<std::int32_t> sorted = entry.values;
  std::sort(sorted.begin(), sorted.end());
  std::size_t junk = entry.junk;
  const std::optional<std::int32_t> sought =
      entry.ended_by_zero ? model::FirstNumber(entry.rest, &junk)
                          : std::nullopt;
  std::string report;
  std::string result_step;  // the search's last step
  if (sought) {
    const std::int32_t position = model::Search(sorted, *sought);
    report = position == -1 ? "Szukanej liczby nie ma w podanym zbiorze\n"
                            : "Szukana liczba jest na pozycji:" +
                                  std::to_string(position) + "\n";
    result_step = position == -1
                      ? "| wyszukanie zwraca -1 (nie ma): liczby " +
                            Spaced(*sought) + " nie ma w zbiorze"
                      : "| wyszukanie zwraca " + Spaced(position);
  }
  // The sort exchanges each pair that stands in the wrong order, once.
  std::uint64_t inversions = 0;
  for (std::size_t i = 0; i < entry.values.size(); ++i) {
    for (std::size_t j = i + 1; j < entry.values.size(); ++j) {
      inversions += entry.values[i] > entry.values[j];
    }
  }
  // Counts from 10 000 on in groups of three digits.
  std::string grouped = std::to_string(inversions);
  for (std::size_t at = grouped.size(); grouped.size() > 4 && at > 3;
       at -= 3) {
    grouped.insert(at - 3, 1, ' ');
  }
  const std::string exchanges_step = ", zamian: " + grouped + "\n";
  const std::string expected =
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n"
      "Wprowadzone liczby\n" +
      Listing(entry.values) + "\nWprowadzone liczby po posortowaniu\n" +
      Listing(sorted) + "\nPodaj liczbe do wyszukania:\n" + report;
  const int status = sought && junk == 0 ? 0 : 1;

  // Once as typed, once with the steps shown, which only add lines.
  std::string shown[2];
  int got[2];
  std::stringbuf out[2];
  ConsoleSteps console(std::cout);
  for (int steps = 0; steps < 2; ++steps) {
    for (std::int32_t i = 0; i <= Tab[0]; ++i) Tab[i] = 0;
    ResetProblems();
    SetStepListener(steps == 1 ? &console : nullptr);
    std::stringbuf raw(bytes);
    TextInput in(raw);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    SetMessageStream(quiet);
    std::streambuf* old_in = std::cin.rdbuf(&in);
    std::streambuf* old_out = std::cout.rdbuf(&out[steps]);
    got[steps] = RunDialogue();
    std::cin.rdbuf(old_in);
    std::cout.rdbuf(old_out);
    SetMessageStream(nullptr);
    std::fclose(quiet);
    shown[steps] = out[steps].str();
  }
  SetStepListener(nullptr);

  model::Check(shown[0] == expected, "standard output");
  model::Check(got[0] == status, "exit status");
  model::Check(test::WithoutSteps(shown[1]) == expected,
               "standard output less the steps");
  model::Check(got[1] == status, "exit status with the steps");
  model::Check(shown[1].find(exchanges_step) != std::string::npos,
               "the sort's exchanges");
  if (sought) {
    const std::size_t at = shown[1].find(result_step);
    const std::size_t after = at + result_step.size();
    model::Check(at != std::string::npos && after < shown[1].size() &&
                     (shown[1][after] == '\n' || shown[1][after] == ':' ||
                      shown[1][after] == ';'),
                 "the search's result");
  }
  return 0;
}
