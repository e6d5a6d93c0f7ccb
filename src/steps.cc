/*
 * Turns the events of the sort and the search into Polish text and writes it to a stream. Each
 * kind of event has a function that builds its lines, joined by line ends with none after the
 * last; StepText picks the function by the event's type. ConsoleSteps::On first asks
 * ShownOnConsole, then puts kStepLead before each line of the text. Tables are drawn by AppendGrid
 * from rows that give one cell per slot, all cells of one table equally wide. Slots count from 1
 * while the arrays of values count from 0, hence the i - 1 in the cells.
 */
#include "steps.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <ostream>
#include <type_traits>
#include <vector>

namespace wb {
namespace {

// Null until SetStepListener is first called. Nothing here deletes it, so a listener has to live
// as long as it is set.
StepListener* listener = nullptr;

// A minus sign counts too: -12 gives 3, so widths made from this leave room for negative values.
std::size_t Digits(std::int64_t value) { return std::to_string(value).size(); }

// Pads on the left, so numbers end in the same column. A text already wider than `width` comes
// back whole, not cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Padded(std::int64_t value, std::size_t width) {
  return Padded(std::to_string(value), width);
}

// Unlike Grouped, this takes negative values and puts no spaces between thousands.
std::string Number(std::int64_t value) { return std::to_string(value); }

// Counts in thousands apart, as Polish prints them, from 10 000 on: a
// count of comparisons has up to 13 digits.
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Four digits stay together: 9999 is printed as it is, 10000 as 10 000.
  if (digits.size() <= 4) return digits;
  // Goes from the right, so a space put in does not shift the places still to come. For 1234567,
  // at = 7 puts one at index 4 and at = 4 one at index 1, giving 1 234 567. Stopping at 3 keeps
  // 123456 from starting with a space.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, ' ');
  }
  return digits;
}

// In the unit that fits, with a decimal comma as Polish writes it and the
// unit explained: a small table sorts in nanoseconds, a full one in seconds.
std::string Duration(std::uint64_t ns) {
  if (ns < 1'000) return std::to_string(ns) + " ns (1 ns = 0,000 000 001 s)";
  // Counts thousandths of the chosen unit. For microseconds a nanosecond already is one, so 1234
  // ns needs no division and gives 1,234 us.
  std::uint64_t thousandths = ns;
  const char* unit = " us (1 us = 0,000 001 s)";
  // Division drops what is below a thousandth and does not round: 98 765 432 100 ns becomes 98,765
  // s, and 1 999 999 ns becomes 1,999 ms.
  if (ns >= 1'000'000'000) {
    thousandths = ns / 1'000'000;
    unit = " s";
  } else if (ns >= 1'000'000) {
    thousandths = ns / 1'000;
    unit = " ms (1 ms = 0,001 s)";
  }
  std::string fraction = std::to_string(thousandths % 1000);
  // The remainder has lost its leading zeros: 5 must become 005, or 1,005 would read as 1,5. It
  // has one to three digits, so the subtraction cannot wrap.
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(thousandths / 1000) + "," + fraction + unit;
}

std::string Tick(std::chrono::nanoseconds tick) {
  // A tick of zero or less counts as 1 ns, which also keeps the cast to unsigned from making a
  // huge number.
  const auto ns = static_cast<std::uint64_t>(
      std::max<std::int64_t>(1, static_cast<std::int64_t>(tick.count())));
  if (ns >= 1'000'000) return std::to_string(ns / 1'000'000) + " ms";
  if (ns >= 1'000) return std::to_string(ns / 1'000) + " us";
  return std::to_string(ns) + " ns";
}

// The line end goes before the new line, not after it, so callers can go on adding lines and the
// text has no line end to spare at its end.
void NewLine(std::string& text, std::string_view line) {
  if (!text.empty()) text += '\n';
  text.append(line);
}

// The widest value or position: every cell of a table's rows is as wide,
// so that the rows line up under each other and under the positions.
std::size_t CellWidth(const std::int32_t* values, std::size_t n) {
  // Starting from the digits of n makes room for the largest position. An empty table gives 1 and
  // no value is read.
  std::size_t width = Digits(static_cast<std::int64_t>(n));
  for (std::size_t i = 0; i < n; ++i)
    width = std::max(width, Digits(values[i]));
  return width;
}

// AppendGrid brings every label to this length, so a longer one would be cut.
constexpr std::size_t kLabel = 9;  // "pozycja: "

// One column before `middle`, one after.
std::string Cell(char before, std::string_view middle, char after) {
  std::string cell(1, before);
  cell.append(middle).push_back(after);
  return cell;
}

// The label is only a view, and a cell function may hold a pointer to the table, so a Row must not
// outlive either. The rows here are made and used up within one call of AppendGrid.
struct Row {
  std::string_view label;
  // The cell of slot i: one column before the value, `width` for it, one
  // after.
  std::function<std::string(std::size_t)> cell;
};

// Rows of cells for slots 1..n, as many cells to a line as fit a step line:
// when they wrap, each part of every row comes before the next part.
void AppendGrid(std::string& text, std::size_t n, std::size_t width,
                const std::vector<Row>& rows) {
  // A cell takes width + 2 columns, and the cells share what the lead and the label leave: with 60
  // columns left and width 3, 12 cells fit. At least 1, because with 0 the loop below would not
  // advance. The subtraction is unsigned, so kStepColumns must be larger than lead and label
  // together.
  const std::size_t per_line = std::max<std::size_t>(
      1, (kStepColumns - kStepLead.size() - kLabel) / (width + 2));
  // `first` is the slot a part starts with. With n = 0 nothing is written, not even the labels.
  for (std::size_t first = 1; first <= n; first += per_line) {
    for (const Row& row : rows) {
      // Later parts get blanks in place of the label, so their cells stay under those of the first
      // part.
      std::string line(first == 1 ? row.label : "");
      line.resize(kLabel, ' ');
      for (std::size_t i = first; i < first + per_line && i <= n; ++i) {
        line += row.cell(i);
      }
      // Removes the spaces at the end. On a line of spaces only, the search gives npos, and npos +
      // 1 is 0, so the whole line goes; that happens to a part of the search's range row that lies
      // outside the range.
      line.erase(line.find_last_not_of(' ') + 1);
      NewLine(text, line);
    }
  }
}

Row Positions(std::size_t width) {
  return {"pozycja:", [width](std::size_t i) {
            return Cell(' ', Padded(static_cast<std::int64_t>(i), width), ' ');
          }};
}

// Slot i is values[i - 1]. The function keeps the pointer, not the numbers, so the table must stay
// as it is until the grid is drawn.
Row Values(std::string_view label, const std::int32_t* values,
           std::size_t width) {
  return {label, [values, width](std::size_t i) {
            return Cell(' ', Padded(values[i - 1], width), ' ');
          }};
}

// The values are read only when n is at most kStepsTableMost; for a larger table the text ends
// before the legend.
std::string SortText(const step::Sort& e) {
  std::string text = "sortowanie babelkowe: n = " + Grouped(e.n);
  NewLine(text, "przebiegow: " + Grouped(e.n) +
                    ", porownan w kazdym: " + Grouped(e.n > 0 ? e.n - 1 : 0));
  if (e.n > kStepsTableMost) {
    NewLine(text, "(tablica po kazdym przebiegu tylko do n = " +
                      Number(kStepsTableMost) + ")");
    return text;
  }
  NewLine(text,
          "liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest "
          "wieksza");
  NewLine(text,
          "po przebiegu: * = pozycja objeta zamiana, | = odtad wszystko na "
          "miejscu");
  // The sort only moves values about, so the tables after each pass come out at this same width.
  const std::size_t width = CellWidth(e.values, e.n);
  AppendGrid(text, e.n, width,
             {Positions(width), Values("Tab:", e.values, width)});
  return text;
}

// The pass number is padded to the digits of n, so the colons line up: " 3 z 12" above "10 z 12".
std::string PassText(const step::Pass& e) {
  return "przebieg " +
         Padded(static_cast<std::int64_t>(e.pass),
                Digits(static_cast<std::int64_t>(e.n))) +
         " z " + Number(static_cast<std::int64_t>(e.n)) + ":";
}

// The two numbers come from the event, as they stood when compared; the table serves only for the
// width of the columns.
std::string CompareText(const step::Compare& e) {
  const std::size_t slot = Digits(static_cast<std::int64_t>(e.n));
  const std::size_t width = CellWidth(e.values, e.n);
  // The sign for an exchange has one more space after it, so both forms take four columns and the
  // right side stays aligned.
  return "  Tab[" + Padded(static_cast<std::int64_t>(e.i), slot) +
         "] = " + Padded(e.left, width) + (e.exchanged ? " >  " : " <= ") +
         "Tab[" + Padded(static_cast<std::int64_t>(e.i + 1), slot) +
         "] = " + Padded(e.right, width) +
         (e.exchanged ? ": zamiana" : ": bez zamiany");
}

std::string PassEndText(const step::PassEnd& e) {
  const auto n = static_cast<std::int64_t>(e.n);
  // A pass makes at most n - 1 exchanges, so the count is padded to the digits of that: two
  // columns for n = 11. The 1 stands in for n = 0, where -1 would take two.
  std::string text = "po przebiegu " +
                     Padded(static_cast<std::int64_t>(e.pass), Digits(n)) +
                     " (zamian: " +
                     Padded(static_cast<std::int64_t>(e.exchanges),
                            Digits(std::max<std::int64_t>(n - 1, 1))) +
                     ")";
  // A whole pass without exchanges means that each neighbouring pair is in order, so there is
  // nothing new to draw.
  if (e.exchanges == 0) return text + ": bez zamian, tablica uporzadkowana";
  text += ", na miejscu od pozycji " +
          Number(static_cast<std::int64_t>(e.sorted_from)) + ":";
  const std::size_t width = CellWidth(e.values, e.n);
  const step::PassEnd end = e;
  AppendGrid(text, e.n, width,
             {{"", [end, width](std::size_t i) {
                 // The bar stands in the column before slot sorted_from, so it parts the slots
                 // still open from those in place.
                 const char before = i == end.sorted_from ? '|' : ' ';
                 // Bit i - 1 of `moved` belongs to slot i: binary 110 puts a star after slots 2
                 // and 3. The shift comes before the &. It is defined only while i - 1 is below
                 // the number of bits, so this text is for small tables.
                 const char mark = (end.moved >> (i - 1) & 1) != 0 ? '*' : ' ';
                 return Cell(before, Padded(end.values[i - 1], width), mark);
               }}});
  return text;
}

std::string SketchText(const step::Sketch& e) {
  // For an empty table both point at the end, so they must not be read until the check for n = 0
  // below has passed.
  const auto [least, most] = std::minmax_element(e.values, e.values + e.n);
  std::string text = e.after ? "po sortowaniu" : "przed sortowaniem";
  if (e.n == 0) return text + ": tablica pusta";
  return text + ": najmniejsza liczba " + Number(*least) + ", najwieksza " +
         Number(*most);
}

// A value with k greater values before it moves left in each of the first
// k passes, so a pass never exchanges more than the one before it.
std::string PassExchangesText(const step::PassExchanges& e) {
  // The groups come in the order of the passes and the last one ends with pass n, so n needs no
  // field of its own.
  const std::size_t n = e.groups.empty() ? 0 : e.groups.back().last;
  std::size_t q = 0;  // the last pass that exchanges
  // A group with any exchange counts up to its last pass, so the passes that exchange nothing must
  // form a group of their own for q to be right.
  for (const PassGroup& g : e.groups) {
    if (g.exchanges != 0) q = g.last;
  }
  if (q == 0) return "zamiany w przebiegach: zadnej";
  std::string text =
      "zamiany w przebiegach: w kazdym nie wiecej niz w poprzednim";
  std::string line = q == 1 ? "zamiany tylko w przebiegu 1"
                            : "zamiany w przebiegach 1-" + Grouped(q);
  // One quiet pass is worded in the singular, more in the plural: q = 15 of n = 20 gives
  // "przebiegi 16-20". With q == n nothing is added.
  if (q + 1 == n) {
    line += "; przebieg " + Grouped(n) + " bez zamian";
  } else if (q < n) {
    line += "; przebiegi " + Grouped(q + 1) + "-" + Grouped(n) + " bez zamian";
  }
  NewLine(text, line);
  return text;
}

std::string SortEndText(const step::SortEnd& e) {
  // In 64 bits before the product is made: n = 999 999 gives 999 997 000 002 comparisons, too many
  // for 32 bits.
  const std::uint64_t n = e.n;
  const std::uint64_t per_pass = n > 0 ? n - 1 : 0;
  const std::uint64_t q = e.last_exchange_pass;
  std::string text = "przebiegow: " + Grouped(n) +
                     ", porownan: " + Grouped(n * per_pass) +
                     ", zamian: " + Grouped(e.exchanges);
  NewLine(text, "zamian jest tyle, ile par liczb w zlej kolejnosci (inwersji)");
  if (q == 0) {
    NewLine(text, "nie bylo zadnej zamiany: liczby byly juz uporzadkowane");
  } else {
    // n - 1 passes always suffice for n values, so the last pass exchanges nothing, q is below n
    // and the range q + 1 to n is never empty.
    NewLine(text, "ostatnia zamiana w przebiegu " + Grouped(q) +
                      (q + 1 == n
                           ? "; przebieg " + Grouped(n) + " juz nic nie zmienia"
                           : "; przebiegi " + Grouped(q + 1) + "-" +
                                 Grouped(n) + " juz nic nie zmieniaja"));
  }
  // An early stop still runs one pass without exchanges, to find out.
  if (q + 1 < n) {
    // Passes 1 to q and one quiet pass would still run, which leaves n - q - 1 to save: with n =
    // 20 and q = 15 that is 4 passes of 19 comparisons, 76.
    NewLine(text,
            "zatrzymanie po przebiegu bez zamian oszczedziloby "
            "porownan: " +
                Grouped((n - q - 1) * per_pass));
  }
  // The JSON record asks MeasuredNanos too, so the console and the page agree on whether there is
  // a time to show.
  if (const std::optional<std::uint64_t> ns = MeasuredNanos(e)) {
    NewLine(text, "czas sortowania: " + Duration(*ns));
  } else {
    NewLine(text, "czas sortowania: za krotki dla zegara, ktory tyka tu co " +
                      Tick(e.tick));
  }
  NewLine(text, "(mierzony sam sort, jadrem " + std::string(e.kernel) +
                    ", tak samo dla kazdego n)");
  return text;
}

// One call of the search. The table itself is drawn only at depth 1; deeper calls draw just their
// range, which lines up with it because the width is the same.
std::string CallText(const step::Call& e) {
  std::string text;
  // Finding the width reads all n values, so it is left out for a table that is not drawn; the
  // search would otherwise cost a scan at each call.
  const bool drawn = e.n <= kStepsTableMost;
  const std::size_t width = drawn ? CellWidth(e.values, e.n) : 0;
  if (drawn && e.depth == 1 && e.n > 0) {
    AppendGrid(text, e.n, width,
               {Positions(width), Values("Tab:", e.values, width)});
  }
  NewLine(text, "wywolanie " + Number(static_cast<std::int64_t>(e.depth)) +
                    ": wyszukanie(" + Number(e.lower) + ", " + Number(e.upper) +
                    ", " + Number(e.sought) + ")");
  // An empty range has no middle, so the event's middle and value must not be used before this
  // return.
  if (e.empty) {
    NewLine(text, "  przedzial pusty (poczatek " + Number(e.lower) +
                      " za koncem " + Number(e.upper) + "): tu liczby nie ma");
    return text;
  }
  if (drawn) {
    const step::Call call = e;
    AppendGrid(text, e.n, width,
               {{"zakres:", [call, width](std::size_t i) {
                   const auto slot = static_cast<std::int32_t>(i);
                   // A slot outside the range gets as many spaces as a cell has columns, so the
                   // marks stay under their slots. For the range 1..4 with middle 2 and width 1
                   // the row reads " -  ^  -  -".
                   if (slot < call.lower || slot > call.upper) {
                     return std::string(width + 2, ' ');
                   }
                   return Cell(
                       ' ', std::string(width, slot == call.middle ? '^' : '-'),
                       ' ');
                 }}});
  }
  NewLine(text, "  srodek = (" + Number(e.lower) + "+" + Number(e.upper) +
                    ") div 2 = " + Number(e.middle));
  const std::string probe =
      "  Tab[" + Number(e.middle) + "] = " + Number(e.value);
  if (e.value == e.sought) {
    NewLine(text, probe + " = szukana liczba: znaleziono");
    return text;
  }
  // The table is sorted upwards: when the middle holds more than the number sought, only slots to
  // its left can hold it.
  const bool left = e.value > e.sought;
  NewLine(text, probe + (left ? " > " : " < ") + "szukana liczba " +
                    Number(e.sought));
  // The bounds of the next call, with the middle left out: from 1..4 with middle 2, left gives
  // 1..1 and right 3..4.
  const std::int32_t from = left ? e.lower : e.middle + 1;
  const std::int32_t to = left ? e.middle - 1 : e.upper;
  const std::string half = left ? "  szukamy dalej w lewej polowie"
                                : "  szukamy dalej w prawej polowie";
  // The half is empty when the middle was at the edge of the range: going left from slot 1 of 1..2
  // gives 1..0.
  NewLine(text, from > to ? half + ", ale ta jest pusta"
                          : half + ": " + Number(from) + ".." + Number(to));
  return text;
}

std::string ResultText(const step::Result& e) {
  std::string text;
  // Slots count from 1, so a position below 1 means the number is absent.
  if (e.position < 1) {
    text = "wynik: -1 (liczby nie ma w tablicy)";
  } else if (e.equal_to > e.equal_from) {
    text = "wynik: pozycja " + Number(e.position) +
           "; ta liczba stoi na pozycjach " + Number(e.equal_from) + "-" +
           Number(e.equal_to) + ",";
    NewLine(text,
            "a wyszukanie zatrzymuje sie na pierwszym srodku, w ktorym ja "
            "znajdzie");
  } else {
    text = "wynik: pozycja " + Number(e.position);
  }
  if (e.n == 0) {
    NewLine(text, "sprawdzone srodki: 0 (pusta tablica nie ma srodka)");
  } else {
    // bit_width(n) is floor(log2 n) + 1 for n above 0: 20 takes 5 bits, so at most 5 middles. Zero
    // has no logarithm and has its own branch.
    const std::size_t most = static_cast<std::size_t>(std::bit_width(e.n));
    NewLine(text, "sprawdzone srodki: " + Grouped(e.probes) +
                      ", najwiecej dla n = " + Grouped(e.n) + ": floor(log2 " +
                      Grouped(e.n) + ") + 1 = " + Grouped(most));
  }
  return text;
}

}  // namespace

// A later call replaces the listener set before, and null takes it away.
void SetStepListener(StepListener* steps) { listener = steps; }

StepListener* CurrentStepListener() { return listener; }

// Measured at the first call and kept; C++ runs the start of a function's static once, even with
// several threads. The first call waits for the clock to change five times.
std::chrono::nanoseconds ClockTick() {
  // The smallest of a few steps between two readings that differ.
  static const std::chrono::nanoseconds tick = [] {
    using Clock = std::chrono::steady_clock;
    Clock::duration least = Clock::duration::max();
    // A pause between two readings only makes a step longer, so the smallest of several is nearest
    // to the real tick.
    for (int i = 0; i < 5; ++i) {
      const Clock::time_point start = Clock::now();
      Clock::time_point now = Clock::now();
      while (now == start) now = Clock::now();
      least = std::min(least, now - start);
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(least);
  }();
  return tick;
}

// With a tick of 100 000 ns, a sort of 9 999 999 ns gives no time and one of 10 000 000 ns does.
// With a tick below 1 us any time is given, even 0, so callers must tell 0 from nullopt.
std::optional<std::uint64_t> MeasuredNanos(const step::SortEnd& end) {
  // A clock that ticks in microseconds or more (a browser's, clamped
  // against timing attacks) says nothing of a sort shorter than a hundred
  // of its ticks; a native one's ticks are nanoseconds.
  if (end.tick >= std::chrono::microseconds(1) && end.took < 100 * end.tick) {
    return std::nullopt;
  }
  // A negative time becomes 0; the cast would turn it into a huge one.
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, static_cast<std::int64_t>(end.took.count())));
}

// There is no branch for just any event, so a new kind of event does not compile until it has its
// text here.
std::string StepText(const StepEvent& event) {
  return std::visit(
      Overloaded{[](const step::Sort& e) { return SortText(e); },
                 [](const step::Pass& e) { return PassText(e); },
                 [](const step::Compare& e) { return CompareText(e); },
                 [](const step::PassEnd& e) { return PassEndText(e); },
                 [](const step::Sketch& e) { return SketchText(e); },
                 [](const step::PassExchanges& e) {
                   return PassExchangesText(e);
                 },
                 [](const step::SortEnd& e) { return SortEndText(e); },
                 [](const step::Call& e) { return CallText(e); },
                 [](const step::Result& e) { return ResultText(e); }},
      event);
}

// The last branch takes every kind not named before it, so a new kind of event is shown unless it
// gets a branch of its own.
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
  // Asked before the text is built, so a hidden event costs next to nothing.
  if (!ShownOnConsole(event)) return;
  const std::string text = StepText(event);
  std::string lines;
  std::string_view rest = text;
  for (;;) {
    // For the last line `end` is npos: substr then takes all that is left, and the loop stops
    // after writing it. A text without line ends makes one line.
    const std::size_t end = rest.find('\n');
    lines.append(kStepLead).append(rest.substr(0, end)).push_back('\n');
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // The lines of one event reach the stream in one piece.
  out_ << lines;
}

}  // namespace wb
