// The whole dialogue, less the closing pause, on arbitrary input, against a
// model of its output: the listing, the sorted listing and the report.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "diagnostics.h"
#include "dialogue.h"
#include "model.h"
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
  if (sought) {
    const std::int32_t position = model::Search(sorted, *sought);
    report = position == -1 ? "Szukanej liczby nie ma w podanym zbiorze\n"
                            : "Szukana liczba jest na pozycji:" +
                                  std::to_string(position) + "\n";
  }
  const std::string expected =
      "Program wyszukuje liczbe metoda wyszukiwania binarnego\n"
      "Podaj liczby do posortowania i wyszukania\n"
      "Wprowadzone liczby\n" +
      Listing(entry.values) + "\nWprowadzone liczby po posortowaniu\n" +
      Listing(sorted) + "\nPodaj liczbe do wyszukania:\n" + report;
  const int status = sought && junk == 0 ? 0 : 1;

  for (std::int32_t i = 0; i <= Tab[0]; ++i) Tab[i] = 0;
  ResetProblems();
  std::stringbuf raw(bytes);
  TextInput in(raw);
  std::stringbuf out;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  SetMessageStream(quiet);
  std::streambuf* old_in = std::cin.rdbuf(&in);
  std::streambuf* old_out = std::cout.rdbuf(&out);
  const int got = RunDialogue();
  std::cin.rdbuf(old_in);
  std::cout.rdbuf(old_out);
  SetMessageStream(nullptr);
  std::fclose(quiet);

  model::Check(out.str() == expected, "standard output");
  model::Check(got == status, "exit status");
  return 0;
}
