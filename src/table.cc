#include "table.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "diagnostics.h"
#include "token.h"

namespace wb {

std::int32_t Tab[kSlots];

namespace {

// Static, so that no allocation can fail, and costing no memory until the
// steps are asked for.
std::int32_t entered[kCapacity];
std::size_t entered_count = 0;

// The form Polish gives a word after a count: 1 dalsza, 2 to 4 dalsze
// (but 12 to 14 dalszych), and dalszych for the rest.
const char* Further(std::uint64_t count) {
  if (count == 1) return "dalsza";
  const std::uint64_t tens = count % 100;
  const std::uint64_t ones = count % 10;
  if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) return "dalsze";
  return "dalszych";
}

}  // namespace

void wprowadzanie_liczb() {
  std::cout.flush();  // the prompt must be on screen before we wait
  TokenReader in(*std::cin.rdbuf());
  std::int32_t n = 0;
  std::uint64_t dropped = 0;
  for (;;) {
    const std::optional<std::int32_t> value = in.NextNumber();
    if (!value) {
      Report("dane skonczyly sie przed zerem");
      break;
    }
    if (*value == 0) break;
    if (n < kCapacity) {
      Tab[++n] = *value;
    } else {
      ++dropped;
    }
  }
  Tab[0] = n;
  if (dropped > 0) {
    Report("tablica miesci " + std::to_string(kCapacity) +
           " liczb; pominieto " + std::to_string(dropped) + " " +
           Further(dropped));
  }
}

void KeepAsEntered() {
  entered_count = static_cast<std::size_t>(std::clamp(Tab[0], 0, kCapacity));
  std::copy(Tab + 1, Tab + 1 + entered_count, entered);
}

std::size_t LinearChecks(std::int32_t sought) {
  const std::int32_t* const begin = entered;
  const std::int32_t* const end = begin + entered_count;
  const std::int32_t* const found = std::find(begin, end, sought);
  return found == end ? entered_count
                      : static_cast<std::size_t>(found - begin) + 1;
}

void drukowanie_tablicy() {
  // Formatted in blocks: one stream call per value would cost more than the
  // digits themselves.
  constexpr std::size_t kEntryMax = 13;  // "-2147483648, "
  char block[16 * 1024];
  std::size_t used = 0;
  const std::int32_t n = Tab[0];
  for (std::int32_t i = 1; i <= n; ++i) {
    // With 16371 bytes used, 13 remain and the longest entry just fits; at 16372 only 12 remain,
    // so the block is written out first.
    if (sizeof block - used < kEntryMax) {
      std::cout.write(block, static_cast<std::streamsize>(used));
      used = 0;
    }
    // The room checked above means the conversion cannot fail, so only its end pointer is used.
    char* end = std::to_chars(block + used, block + sizeof block, Tab[i]).ptr;
    *end++ = ',';
    *end++ = ' ';
    used = static_cast<std::size_t>(end - block);
  }
  // Writes the last, partly filled block; for an empty table that is zero bytes.
  std::cout.write(block, static_cast<std::streamsize>(used));
}

}  // namespace wb
