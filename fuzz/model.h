// A plain model of how the program reads its input, written from the rules
// rather than from the reader, for the fuzz targets to compare against.
#ifndef WB_FUZZ_MODEL_H_
#define WB_FUZZ_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb::model {

struct Entry {
  std::vector<std::int32_t> values;  // stored, in typed order
  std::size_t junk = 0;              // tokens skipped
  bool ended_by_zero = false;
  std::string rest;  // the input after the 0
};

// The text the reader sees for the bytes of the input: without a byte-order
// mark at the start, and UTF-16 (after its mark, either byte order) as
// UTF-8, a lone surrogate or an odd last byte as U+FFFD.
std::string Decode(std::string_view input);

// Enter and FirstNumber take the text as Decode gives it.
Entry Enter(std::string_view input, std::size_t capacity);

// The first number in `input`, and the junk tokens skipped before it.
std::optional<std::int32_t> FirstNumber(std::string_view input,
                                        std::size_t* junk);

// The recursive binary search over sorted values, slots counted from 1.
std::int32_t Search(const std::vector<std::int32_t>& sorted,
                    std::int32_t sought);

// Aborts with a note when `ok` is false: a finding for the fuzzer.
void Check(bool ok, const char* what);

}  // namespace wb::model

#endif  // WB_FUZZ_MODEL_H_
