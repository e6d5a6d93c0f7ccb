#include "steps/steps.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <functional>
#include <ostream>
#include <type_traits>
#include <vector>

#include "sort/bubble.h"

namespace wb {
namespace {

StepListener* listener = nullptr;

// Numbers in thousands apart, as Polish prints them, from 10 000 on (and
// -10 000 down), in every step line: a count of comparisons has up to 13
// digits, and a value read as 2147483647 is hard to read at all.
template <std::integral T>
std::string Grouped(T value) {
  std::string digits = std::to_string(value);
  std::size_t sign = 0;
  if constexpr (std::is_signed_v<T>) sign = value < 0 ? 1 : 0;
  if (digits.size() - sign <= 4) return digits;
  for (std::size_t at = digits.size(); at > sign + 3; at -= 3) {
    digits.insert(at - 3, 1, ' ');
  }
  return digits;
}

// The columns a number takes as Grouped writes it.
template <std::integral T>
std::size_t GroupedWidth(T value) {
  return Grouped(value).size();
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Padded(std::int64_t value, std::size_t width) {
  return Padded(Grouped(value), width);
}

// A range of passes, positions or slots: "a..b", never "a-b", which reads
// as a subtraction.
template <std::integral From, std::integral To>
std::string Range(From from, To to) {
  return Grouped(from) + ".." + Grouped(to);
}

// A quantity to three significant digits at most, with a decimal comma as
// Polish writes it: 127, 35,4, 3,40; and below 1, two digits: 0,036.
std::string Significant(double value) {
  if (value >= 100) return Grouped(static_cast<std::int64_t>(value + 0.5));
  int decimals = value >= 10 ? 1 : 2;
  for (double v = value * 10; v > 0 && v < 1 && decimals < 9; v *= 10) {
    ++decimals;
  }
  std::string text(32, '\0');
  text.resize(static_cast<std::size_t>(
      std::snprintf(text.data(), text.size(), "%.*f", decimals, value)));
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

struct Unit {
  double ns;
  const char* name;  // with its meaning, where a student may not know it
};
constexpr Unit kUnits[] = {{1, " ns (1 ns = 0,000 000 001 s)"},
                           {1e3, " us (1 us = 0,000 001 s)"},
                           {1e6, " ms (1 ms = 0,001 s)"},
                           {1e9, " s"}};

// A time in the unit that reads best: 48 us, 127 ms, 35,4 s.
std::string Duration(double ns) {
  std::size_t unit = 0;
  // The unit after rounding: 999,6 us reads as 1,00 ms.
  while (unit + 1 < std::size(kUnits) && ns >= 999.5 * kUnits[unit].ns) ++unit;
  return Significant(ns / kUnits[unit].ns) + kUnits[unit].name;
}

std::string Tick(std::chrono::nanoseconds tick) {
  const auto ns = static_cast<std::uint64_t>(
      std::max<std::int64_t>(1, static_cast<std::int64_t>(tick.count())));
  if (ns >= 1'000'000) return std::to_string(ns / 1'000'000) + " ms";
  if (ns >= 1'000) return std::to_string(ns / 1'000) + " us";
  return std::to_string(ns) + " ns";
}

void NewLine(std::string& text, std::string_view line) {
  if (!text.empty()) text += '\n';
  text.append(line);
}

// The widest value or position: every cell of a table's rows is as wide,
// so that the rows line up under each other and under the positions.
std::size_t CellWidth(const std::int32_t* values, std::size_t n) {
  std::size_t width = GroupedWidth(n);
  for (std::size_t i = 0; i < n; ++i)
    width = std::max(width, GroupedWidth(values[i]));
  return width;
}

constexpr std::size_t kLabel = 11;  // "przedzial: "

// From this n on, the time is given per comparison too.
constexpr std::uint64_t kTimedPerComparisonFrom = 1'000;

// One column before `middle`, one after.
std::string Cell(char before, std::string_view middle, char after) {
  std::string cell(1, before);
  cell.append(middle).push_back(after);
  return cell;
}

struct Row {
  std::string_view label;
  // The cell of slot i: one column before the value, `width` for it, one
  // after.
  std::function<std::string(std::size_t)> cell;
};

// Rows of cells for slots 1..n, as many cells to a line as fit a step line:
// when they wrap, each part of every row comes before the next part.
std::size_t CellsPerLine(std::size_t width) {
  return std::max<std::size_t>(
      1, (kStepColumns - kStepLead.size() - kLabel) / (width + 2));
}

// Every part of a wrapped row carries the row's label, so that the parts
// of the positions and of the values cannot be mistaken for each other; a
// part with nothing in it (the range, away from it) is left out.
void AppendGrid(std::string& text, std::size_t n, std::size_t width,
                const std::vector<Row>& rows) {
  const std::size_t per_line = CellsPerLine(width);
  for (std::size_t first = 1; first <= n; first += per_line) {
    for (const Row& row : rows) {
      std::string cells;
      for (std::size_t i = first; i < first + per_line && i <= n; ++i) {
        cells += row.cell(i);
      }
      cells.erase(cells.find_last_not_of(' ') + 1);
      if (cells.empty()) continue;
      std::string line(row.label);
      line.resize(kLabel, ' ');
      line.append(cells);
      NewLine(text, line);
    }
  }
}

Row Positions(std::size_t width) {
  return {"pozycja:", [width](std::size_t i) {
            return Cell(' ', Padded(static_cast<std::int64_t>(i), width), ' ');
          }};
}

Row Values(std::string_view label, const std::int32_t* values,
           std::size_t width) {
  return {label, [values, width](std::size_t i) {
            return Cell(' ', Padded(values[i - 1], width), ' ');
          }};
}

std::string SortText(const step::Sort& e) {
  std::string text = "sortowanie babelkowe: n = " + Grouped(e.n);
  NewLine(text, "przebiegow: " + Grouped(e.n) +
                    ", porownan w kazdym: " + Grouped(e.n > 0 ? e.n - 1 : 0));
  if (e.n > kStepsTableMost) {
    NewLine(text, "(tablica po kazdym przebiegu tylko do n = " +
                      Grouped(kStepsTableMost) + ")");
    return text;
  }
  if (e.n == 0) return text;
  NewLine(text,
          "liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
          "wieksza");
  if (e.n > kStepsComparisonsMost) {
    NewLine(text, "(porownania pokazane tylko do n = " +
                      Grouped(kStepsComparisonsMost) +
                      "; tu tablica po kazdym przebiegu)");
  }
  NewLine(text,
          "po przebiegu: * = pozycja objeta zamiana, [ = odtad wszystko na "
          "miejscu");
  const std::size_t width = CellWidth(e.values, e.n);
  AppendGrid(text, e.n, width,
             {Positions(width), Values("Tab:", e.values, width)});
  return text;
}

std::string PassText(const step::Pass& e) {
  return "przebieg " +
         Padded(static_cast<std::int64_t>(e.pass), GroupedWidth(e.n)) + " z " +
         Grouped(e.n) + ":";
}

std::string CompareText(const step::Compare& e) {
  const std::size_t slot = GroupedWidth(e.n);
  const std::size_t width = CellWidth(e.values, e.n);
  return "  Tab[" + Padded(static_cast<std::int64_t>(e.i), slot) +
         "] = " + Padded(e.left, width) + (e.exchanged ? " >  " : " <= ") +
         "Tab[" + Padded(static_cast<std::int64_t>(e.i + 1), slot) +
         "] = " + Padded(e.right, width) +
         (e.exchanged ? ": zamiana" : ": bez zamiany");
}

std::string PassEndText(const step::PassEnd& e) {
  const auto n = static_cast<std::int64_t>(e.n);
  std::string text =
      "po przebiegu " +
      Padded(static_cast<std::int64_t>(e.pass), GroupedWidth(n)) +
      " (zamian: " +
      Padded(static_cast<std::int64_t>(e.exchanges),
             GroupedWidth(std::max<std::int64_t>(n - 1, 1))) +
      ")";
  if (e.exchanges == 0) return text + ": tablica uporzadkowana";
  // From position 2 on, position 1 holds the least value: all is in place.
  const std::size_t in_place = e.sorted_from <= 2 ? 1 : e.sorted_from;
  text += in_place == 1 ? ", cala tablica na miejscu:"
                        : ", na miejscu od pozycji " + Grouped(in_place) + ":";
  const std::size_t width = CellWidth(e.values, e.n);
  const step::PassEnd end = e;
  AppendGrid(text, e.n, width,
             {{"", [end, width, in_place](std::size_t i) {
                 const char before = i == in_place ? '[' : ' ';
                 const char mark = (end.moved >> (i - 1) & 1) != 0 ? '*' : ' ';
                 return Cell(before, Padded(end.values[i - 1], width), mark);
               }}});
  return text;
}

std::string SketchText(const step::Sketch& e) {
  const auto [least, most] = std::minmax_element(e.values, e.values + e.n);
  std::string text = e.after ? "po sortowaniu" : "przed sortowaniem";
  if (e.n == 0) return text + ": tablica pusta";
  return text + ": najmniejsza liczba " + Grouped(*least) + ", najwieksza " +
         Grouped(*most);
}

// A value with k greater values before it moves left in each of the first
// k passes, so a pass never exchanges more than the one before it.
std::string PassExchangesText(const step::PassExchanges& e) {
  const std::size_t n = e.groups.empty() ? 0 : e.groups.back().last;
  std::size_t q = 0;  // the last pass that exchanges
  for (const PassGroup& g : e.groups) {
    if (g.exchanges != 0) q = g.last;
  }
  if (q == 0) return "zamiany w przebiegach: zadnej";
  std::string text =
      "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim";
  std::string line = q == 1 ? "zamiany tylko w przebiegu 1"
                            : "zamiany w przebiegach " + Range(1, q);
  if (q + 1 == n) {
    line += "; przebieg " + Grouped(n) + " bez zamian";
  } else if (q < n) {
    line += "; przebiegi " + Range(q + 1, n) + " bez zamian";
  }
  NewLine(text, line);
  return text;
}

std::string SortEndText(const step::SortEnd& e) {
  const std::uint64_t n = e.n;
  const std::uint64_t per_pass = n > 0 ? n - 1 : 0;
  const std::uint64_t comparisons = n * per_pass;
  const std::uint64_t q = e.last_exchange_pass;
  std::string text = "przebiegow: " + Grouped(n) +
                     ", porownan: " + Grouped(comparisons) +
                     ", zamian: " + Grouped(e.exchanges);
  // Nothing sorted is nothing to time or explain.
  if (n == 0) {
    NewLine(text, "zbior jest pusty: nie bylo czego sortowac");
    return text;
  }
  NewLine(text, "zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)");
  if (q == 0) {
    NewLine(text, "nie bylo zadnej zamiany: liczby byly juz uporzadkowane");
  } else {
    NewLine(text, "ostatnia zamiana w przebiegu " + Grouped(q));
    if (q + 1 == n) {
      NewLine(text, "przebieg " + Grouped(n) + " juz nic nie zmienia");
    } else if (q < n) {
      NewLine(text, "przebiegi " + Range(q + 1, n) + " juz nic nie zmieniaja");
    }
  }
  // An early stop still runs one pass without exchanges, to find out.
  if (q + 1 < n) {
    NewLine(text,
            "zatrzymanie po przebiegu bez zamian oszczedziloby "
            "porownan: " +
                Grouped((n - q - 1) * per_pass));
  }
  // After pass p the last p values stand in place, yet every pass compares
  // up to slot n: pass p makes p - 1 comparisons in that tail.
  if (n > 1) {
    NewLine(text,
            "przed przebiegiem p ostatnich p - 1 liczb stoi juz na "
            "miejscu, a i tak");
    NewLine(text, "sie je porownuje: porownan z nimi " +
                      Grouped(comparisons / 2) + " z " + Grouped(comparisons));
    NewLine(text, "(petla do n - p zamiast do n - 1 pominelaby je)");
  }
  const std::optional<std::uint64_t> ns = MeasuredNanos(e);
  if (!ns) {
    NewLine(text, "czas sortowania: za krotki dla zegara, ktory tyka tu co " +
                      Tick(e.tick));
    return text;
  }
  NewLine(text, "czas sortowania: " + Duration(static_cast<double>(*ns)));
  // Under a thousand numbers a comparison costs less than starting does.
  if (n >= kTimedPerComparisonFrom && comparisons > 0) {
    NewLine(text, "na jedno porownanie: " +
                      Duration(static_cast<double>(*ns) /
                               static_cast<double>(comparisons)));
  } else {
    NewLine(text,
            "(przy tak malym n to glownie koszt uruchomienia sortowania)");
  }
  // The loop traced above is for reading; the time is the program's own.
  if (n >= 2 && n <= kStepsTableMost) {
    NewLine(text,
            "zmierzono szybka wersje tego samego sortowania, nie petle "
            "pokazana wyzej");
  }
  // Where the time is per comparison, which version ran tells on it.
  if (n >= kTimedPerComparisonFrom) {
    NewLine(text, "(wersja sortowania dla tego procesora: " +
                      std::string(e.kernel) + ")");
  }
  if (n >= kThreadsPayFrom) {
    NewLine(text,
            "(przy tylu liczbach takze na kilku watkach, jesli procesor ma "
            "kilka rdzeni)");
  }
  return text;
}

std::string CallText(const step::Call& e) {
  std::string text;
  const bool drawn = e.n <= kStepsTableMost;
  const std::size_t width = drawn ? CellWidth(e.values, e.n) : 0;
  if (drawn && e.depth == 1 && e.n > 0) {
    AppendGrid(text, e.n, width,
               {Positions(width), Values("Tab:", e.values, width)});
  }
  NewLine(text, "wywolanie " + Grouped(e.depth) + ": wyszukanie(" +
                    Grouped(e.lower) + ", " + Grouped(e.upper) + ", " +
                    Grouped(e.sought) + ")");
  if (e.depth == 1) {
    NewLine(text, "  (poczatek = " + Grouped(e.lower) +
                      ", koniec = " + Grouped(e.upper) +
                      ", szukana = " + Grouped(e.sought) + ")");
  }
  if (e.empty) {
    NewLine(text, "  przedzial " + Range(e.lower, e.upper) +
                      " jest pusty: tu liczby nie ma");
    return text;
  }
  if (drawn) {
    const step::Call call = e;
    const Row range{
        "przedzial:", [call, width](std::size_t i) {
          const auto slot = static_cast<std::int32_t>(i);
          if (slot < call.lower || slot > call.upper) {
            return std::string(width + 2, ' ');
          }
          return Cell(' ', std::string(width, slot == call.middle ? '^' : '-'),
                      ' ');
        }};
    // Wrapped, each part of the range goes under its positions.
    if (e.n > CellsPerLine(width)) {
      AppendGrid(text, e.n, width, {Positions(width), range});
    } else {
      AppendGrid(text, e.n, width, {range});
    }
  }
  NewLine(text, "  srodek = (" + Grouped(e.lower) + "+" + Grouped(e.upper) +
                    ") div 2 = " + Grouped(e.middle));
  const std::string probe =
      "  Tab[" + Grouped(e.middle) + "] = " + Grouped(e.value);
  if (e.value == e.sought) {
    NewLine(text, probe + " = szukana liczba: znaleziono");
    return text;
  }
  const bool left = e.value > e.sought;
  NewLine(text, probe + (left ? " > " : " < ") + "szukana liczba " +
                    Grouped(e.sought));
  const std::int32_t from = left ? e.lower : e.middle + 1;
  const std::int32_t to = left ? e.middle - 1 : e.upper;
  NewLine(text, "  szukamy dalej w przedziale " + Range(from, to) +
                    (left ? ", na lewo od srodka" : ", na prawo od srodka") +
                    (from > to ? ": pusty" : ""));
  return text;
}

std::string ResultText(const step::Result& e) {
  std::string text;
  const std::string sought = Grouped(e.sought);
  if (e.position < 1) {
    text =
        "wyszukanie zwraca -1 (nie ma): liczby " + sought + " nie ma w zbiorze";
    // Where it would stand: the search's last range is empty just there.
    const auto at = static_cast<std::size_t>(e.insert_at);
    if (e.n == 0) {
      NewLine(text, "zbior jest pusty");
    } else if (at <= 1) {
      NewLine(text, "jej miejsce: pozycja 1, przed pierwsza liczba (" +
                        Grouped(e.values[0]) + ")");
    } else if (at > e.n) {
      NewLine(text, "jej miejsce: pozycja " + Grouped(e.n + 1) +
                        ", za ostatnia liczba (" + Grouped(e.values[e.n - 1]) +
                        ")");
    } else {
      NewLine(text, "jej miejsce: pozycja " + Grouped(at) + ", miedzy " +
                        Grouped(e.values[at - 2]) + " a " +
                        Grouped(e.values[at - 1]));
    }
  } else if (e.equal_to > e.equal_from) {
    text = "wyszukanie zwraca " + Grouped(e.position) +
           "; ta liczba stoi na pozycjach " + Range(e.equal_from, e.equal_to) +
           ",";
    NewLine(text,
            "a wyszukiwanie zatrzymuje sie na pierwszym srodku, w ktorym ja "
            "znajdzie");
  } else {
    text = "wyszukanie zwraca " + Grouped(e.position) + ": liczba " + sought +
           " stoi na pozycji " + Grouped(e.position);
  }
  // The way back: each call returns what the one it made returned.
  const std::string value = Grouped(e.position < 1 ? -1 : e.position);
  for (std::size_t call = e.calls; call >= 1; --call) {
    NewLine(text, "wywolanie " + Grouped(call) + " zwraca " + value + " -> " +
                      (call > 1 ? "wywolanie " + Grouped(call - 1)
                                : std::string("program")));
  }
  if (e.n == 0) {
    NewLine(text, "sprawdzone srodki: 0 (pusty przedzial nie ma srodka)");
    return text;
  }
  // [x] is the whole part of x, as Polish schools write it.
  const std::size_t most = static_cast<std::size_t>(std::bit_width(e.n));
  NewLine(text, "sprawdzone srodki: " + Grouped(e.probes) +
                    ", najwiecej dla n = " + Grouped(e.n) + ": [log2 " +
                    Grouped(e.n) + "] + 1 = " + Grouped(most));
  // The fair rival of sorting first: looking at the numbers as typed, in
  // turn, up to the first equal one.
  NewLine(text,
          "wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziloby "
          "liczb: " +
              Grouped(e.linear_checks));
  NewLine(text, e.position < 1
                    ? "(po kolei wszystkie, bo tej liczby nie ma; bez "
                      "sortowania)"
                    : "(po kolei od pozycji 1 do pierwszej rownej szukanej, "
                      "bez sortowania)");
  return text;
}

}  // namespace

void SetStepListener(StepListener* steps) { listener = steps; }

StepListener* CurrentStepListener() { return listener; }

std::chrono::nanoseconds ClockTick() {
  // The smallest of a few steps between two readings that differ.
  static const std::chrono::nanoseconds tick = [] {
    using Clock = std::chrono::steady_clock;
    Clock::duration least = Clock::duration::max();
    for (int i = 0; i < 5; ++i) {
      const Clock::time_point start = Clock::now();
      Clock::time_point now = Clock::now();
      while (now == start) now = Clock::now();
      least = std::min(least, now - start);
    }
    // A browser's clock steps in whole microseconds, which emscripten's
    // reading in nanoseconds may leave one short: 99 999 for 100 us.
    if (least >= std::chrono::microseconds(1)) {
      return std::chrono::nanoseconds(
          std::chrono::round<std::chrono::microseconds>(least));
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(least);
  }();
  return tick;
}

std::optional<std::uint64_t> MeasuredNanos(const step::SortEnd& end) {
  // A clock that ticks in microseconds or more (a browser's, clamped
  // against timing attacks) says nothing of a sort shorter than a hundred
  // of its ticks; a native one's ticks are nanoseconds.
  if (end.tick >= std::chrono::microseconds(1) && end.took < 100 * end.tick) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, static_cast<std::int64_t>(end.took.count())));
}

std::string StepText(const StepEvent& event) {
  return std::visit(
      Overloaded{
          [](const step::Sort& e) { return SortText(e); },
          [](const step::Pass& e) { return PassText(e); },
          [](const step::Compare& e) { return CompareText(e); },
          [](const step::PassEnd& e) { return PassEndText(e); },
          [](const step::Sketch& e) { return SketchText(e); },
          [](const step::PassExchanges& e) { return PassExchangesText(e); },
          [](const step::SortEnd& e) { return SortEndText(e); },
          [](const step::Call& e) { return CallText(e); },
          [](const step::Result& e) { return ResultText(e); }},
      event);
}

bool ShownOnConsole(const StepEvent& event) {
  return std::visit(
      Overloaded{
          [](const step::Pass& e) { return e.n <= kStepsComparisonsMost; },
          [](const step::Compare& e) { return e.n <= kStepsComparisonsMost; },
          [](const step::Sketch&) { return false; },
          [](const step::PassExchanges&) { return false; },
          [](const auto&) { return true; }},
      event);
}

void ConsoleSteps::On(const StepEvent& event) {
  if (!ShownOnConsole(event)) return;
  const std::string text = StepText(event);
  std::string lines;
  std::string_view rest = text;
  for (;;) {
    const std::size_t end = rest.find('\n');
    lines.append(kStepLead).append(rest.substr(0, end)).push_back('\n');
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  out_ << lines;
}

}  // namespace wb
