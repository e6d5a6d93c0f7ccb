// Throughput of the program's routines at the table's full capacity.
#include <benchmark/benchmark.h>

#include <iostream>
#include <random>
#include <streambuf>
#include <string>

#include "diagnostics.h"
#include "table.h"

namespace wb {
namespace {

// Reads a fixed text without copying it.
class TextBuf : public std::streambuf {
 public:
  explicit TextBuf(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// Takes any output and forgets it.
class SinkBuf : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

std::string FullTableInput() {
  std::mt19937 random(1);
  std::string text;
  for (std::int32_t i = 0; i < kCapacity; ++i) {
    text += std::to_string(static_cast<std::int32_t>(random()));
    text += '\n';
  }
  text += "0\n";
  return text;
}

void BM_Entry(benchmark::State& state) {
  const std::string input = FullTableInput();
  SinkBuf sink;
  std::streambuf* old_out = std::cout.rdbuf(&sink);
  for (auto _ : state) {
    TextBuf in(input);
    std::streambuf* old_in = std::cin.rdbuf(&in);
    wprowadzanie_liczb();
    std::cin.rdbuf(old_in);
  }
  std::cout.rdbuf(old_out);
  if (Tab[0] != kCapacity || HadProblems()) state.SkipWithError("bad entry");
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_Entry)->Unit(benchmark::kMillisecond);

void BM_Listing(benchmark::State& state) {
  std::mt19937 random(1);
  Tab[0] = kCapacity;
  std::int64_t bytes = 0;
  for (std::int32_t i = 1; i <= kCapacity; ++i) {
    Tab[i] = static_cast<std::int32_t>(random());
    bytes += static_cast<std::int64_t>(std::to_string(Tab[i]).size()) + 2;
  }
  SinkBuf sink;
  std::streambuf* old_out = std::cout.rdbuf(&sink);
  for (auto _ : state) drukowanie_tablicy();
  std::cout.rdbuf(old_out);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb

BENCHMARK_MAIN();
