// The number table: the one table of entered integers, its entry from
// standard input and its listing on standard output.
#ifndef WB_TABLE_H_
#define WB_TABLE_H_

#include <cstddef>
#include <cstdint>

namespace wb {

inline constexpr std::int32_t kSlots = 1'000'000;
// Slot 0 holds the count n, slots 1 to n the values.
inline constexpr std::int32_t kCapacity = kSlots - 1;

// The Polish names (Tab, wprowadzanie_liczb, sortowanie_babelkowe,
// wyszukanie, ...) stay: they are the program's own vocabulary, and the
// teaching view (--kroki) prints them.
extern std::int32_t Tab[kSlots];

// Reads numbers from standard input up to a 0, which ends the entry and is
// not stored, into slots 1 to n, then n into slot 0. Junk tokens are skipped
// with a message; numbers past the capacity are read and dropped, so that
// what follows the 0 is still the next thing read; input that ends before
// the 0 keeps what came. Each of these is reported on standard error.
void wprowadzanie_liczb();

// Writes each value of slots 1 to n followed by ", " to standard output.
void drukowanie_tablicy();

// For the steps only: slots 1 to n kept as entered, before the sort
// reorders them, since the fair rival of sorting and then searching is a
// linear search of the numbers as typed, which needs no sort.
void KeepAsEntered();

// The numbers a linear search of the kept table checks for `sought`: up to
// the first equal one in the order typed, or all of them when none is.
std::size_t LinearChecks(std::int32_t sought);

}  // namespace wb

#endif  // WB_TABLE_H_
