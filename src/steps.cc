#include "steps.h"

#include <algorithm>
#include <iostream>

#include "table.h"

namespace wb {
namespace {

bool shown = false;
std::size_t search_calls = 0;  // since the last end of a search

std::string Step(std::string_view text) {
  std::string line;
  line.reserve(kStepLead.size() + text.size() + 1);
  line.append(kStepLead).append(text).push_back('\n');
  return line;
}

std::string Padded(std::size_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// In the unit that fits, with a decimal comma as Polish writes it: a small
// table sorts in nanoseconds, a full one in seconds.
std::string Duration(std::chrono::nanoseconds took) {
  const auto ns = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, static_cast<std::int64_t>(took.count())));
  if (ns < 1'000) return std::to_string(ns) + " ns";
  std::uint64_t thousandths = ns;
  const char* unit = " us";
  if (ns >= 1'000'000'000) {
    thousandths = ns / 1'000'000;
    unit = " s";
  } else if (ns >= 1'000'000) {
    thousandths = ns / 1'000;
    unit = " ms";
  }
  std::string fraction = std::to_string(thousandths % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(thousandths / 1000) + "," + fraction + unit;
}

std::string Call(std::int32_t lower, std::int32_t upper, std::int32_t sought) {
  std::string text(2 * search_calls++, ' ');
  return text + "wyszukanie(" + std::to_string(lower) + ", " +
         std::to_string(upper) + ", " + std::to_string(sought) + "): ";
}

}  // namespace

void ShowSteps(bool on) { shown = on; }

bool StepsShown() { return shown; }

std::uint64_t CountInversions(std::int32_t* values, std::int32_t* scratch,
                              std::size_t n) {
  // Runs of this size sorted by insertion first, each shift one pair put
  // right: cheaper than the merges' first levels.
  constexpr std::size_t kRun = 32;
  std::uint64_t count = 0;
  for (std::size_t low = 0; low < n; low += kRun) {
    const std::size_t high = std::min(low + kRun, n);
    for (std::size_t i = low + 1; i < high; ++i) {
      const std::int32_t value = values[i];
      std::size_t j = i;
      for (; j > low && values[j - 1] > value; --j) values[j] = values[j - 1];
      values[j] = value;
      count += i - j;
    }
  }
  std::int32_t* from = values;
  std::int32_t* to = scratch;
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * width) {
      const std::size_t middle = std::min(low + width, n);
      const std::size_t high = std::min(low + 2 * width, n);
      std::size_t left = low;
      std::size_t right = middle;
      std::size_t out = low;
      // Without branches, which random values would mispredict half the
      // time. Strictly smaller: equal values are never exchanged.
      while (left < middle && right < high) {
        const bool take_right = from[right] < from[left];
        count += take_right ? middle - left : 0;
        to[out++] = take_right ? from[right] : from[left];
        right += take_right;
        left += !take_right;
      }
      std::copy(from + left, from + middle, to + out);
      std::copy(from + right, from + high, to + out + (middle - left));
    }
    std::swap(from, to);
  }
  if (from != values) std::copy(from, from + n, values);
  return count;
}

std::string SortStartLine(std::size_t n) {
  std::string text =
      "sortowanie babelkowe: n = " + std::to_string(n) +
      ", przebiegow: " + std::to_string(n) +
      ", porownan w przebiegu: " + std::to_string(n > 0 ? n - 1 : 0);
  if (n > kStepsTableMost) {
    text += " (tablica po przebiegach tylko do n = " +
            std::to_string(kStepsTableMost) + ")";
  }
  return Step(text);
}

std::string PassLine(std::size_t pass, std::size_t n, std::uint64_t exchanges,
                     const std::int32_t* values) {
  std::string text = "po przebiegu " + Padded(pass, std::to_string(n).size()) +
                     " (zamian: " + std::to_string(exchanges) + "): ";
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(values[i]);
  }
  return Step(text);
}

std::string QuietPassesLine(std::size_t first, std::size_t last,
                            std::size_t n) {
  const std::size_t width = std::to_string(n).size();
  const std::string passes = first == last
                                 ? "po przebiegu " + Padded(first, width)
                                 : "po przebiegach " + std::to_string(first) +
                                       "-" + std::to_string(last);
  return Step(passes + " (zamian: 0): bez zmian");
}

std::string SortSummaryLine(std::size_t n, std::uint64_t exchanges,
                            std::chrono::nanoseconds took) {
  const std::uint64_t size = n;
  return Step("przebiegow: " + std::to_string(n) + ", porownan: " +
              std::to_string(size * (size > 0 ? size - 1 : 0)) + ", zamian: " +
              std::to_string(exchanges) + ", czas: " + Duration(took));
}

void ShowSearchProbe(std::int32_t lower, std::int32_t upper,
                     std::int32_t middle, std::int32_t value,
                     std::int32_t sought) {
  std::string text = Call(lower, upper, sought) + "srodek (" +
                     std::to_string(lower) + "+" + std::to_string(upper) +
                     ")/2 = " + std::to_string(middle) + ", Tab[" +
                     std::to_string(middle) + "] = " + std::to_string(value);
  const std::string s = std::to_string(sought);
  if (value == sought) {
    text += " = " + s + ", znaleziona";
  } else if (value > sought) {
    text += " > " + s + ", dalej lewa polowa " + std::to_string(lower) + ".." +
            std::to_string(middle - 1);
  } else {
    text += " < " + s + ", dalej prawa polowa " + std::to_string(middle + 1) +
            ".." + std::to_string(upper);
  }
  std::cout << Step(text);
}

void ShowSearchEmpty(std::int32_t lower, std::int32_t upper,
                     std::int32_t sought) {
  std::cout << Step(Call(lower, upper, sought) + "pusty przedzial");
}

void ShowSearchEnd(std::int32_t position) {
  search_calls = 0;
  if (position < 1) {
    std::cout << Step("wynik: brak (-1)");
    return;
  }
  std::string text = "wynik: pozycja " + std::to_string(position);
  // Where equal values stand beside it, the answer is whichever of them a
  // middle hit first, not the first of them.
  const std::int32_t* const begin = Tab + 1;
  const std::int32_t* const end = begin + std::clamp(Tab[0], 0, kCapacity);
  const auto [first, last] = std::equal_range(begin, end, Tab[position]);
  if (last - first > 1) {
    text += "; ta liczba stoi na pozycjach " +
            std::to_string(first - begin + 1) + "-" +
            std::to_string(last - begin) +
            ", a wyszukanie konczy sie na pierwszym srodku, ktory ja trzyma";
  }
  std::cout << Step(text);
}

std::string WithoutSteps(std::string_view dialogue) {
  std::string plain;
  plain.reserve(dialogue.size());
  while (!dialogue.empty()) {
    const std::size_t end = dialogue.find('\n');
    const std::size_t size =
        end == std::string_view::npos ? dialogue.size() : end + 1;
    const std::string_view line = dialogue.substr(0, size);
    if (line.substr(0, kStepLead.size()) != kStepLead) plain.append(line);
    dialogue.remove_prefix(size);
  }
  return plain;
}

}  // namespace wb
