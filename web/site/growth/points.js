// The plot's data: the sizes run, the input of each run, what a run's own
// step records say of its cost, the curves drawn beside, and the table
// that says the same as the plot. Nothing here sorts or searches: every
// count is the program's, read from its records.
import { countLabel, timeLabel } from './scale.js';

// Sizes from 10 on, 1-2-5 a decade, evenly spread on a log scale. The large
// ones are run only on request: bubble sort's time grows as n^2.
export const kSmallSizes = Object.freeze([10, 20, 50, 100, 200, 500, 1000, 2000, 5000]);
export const kLargeSizes = Object.freeze([10000, 20000, 50000, 100000, 200000, 500000, 999999]);
export const kSizesSpan = Object.freeze([10, 1e6]);

// The input of the run of `n` numbers: the numbers, the 0 that ends them,
// and one of them to find, all from a generator seeded by n, so that a
// size measured again, or by a test, gets the same table.
export function runInput(n) {
  let state = (n * 2654435761) >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state;
  };
  const values = new Array(n);
  for (let i = 0; i < n; ++i) values[i] = (next() % 1999999) - 999999 || 1;
  const sought = values[next() % n];
  return values.join('\n') + '\n0\n' + sought + '\n';
}

// The two records a point is made of, out of a run's batches of JSON lines.
export class CostRecords {
  constructor() {
    this.rest = '';
    this.sortEnd = null;
    this.result = null;
  }

  feed(text) {
    const lines = (this.rest + text).split('\n');
    this.rest = lines.pop();
    for (const line of lines) {
      // Only these two matter; a large table's sketches are long lines.
      if (!line.startsWith('{"e":"sortEnd"') && !line.startsWith('{"e":"result"')) continue;
      const record = JSON.parse(line);
      if (record.e === 'sortEnd') this.sortEnd = record;
      else this.result = record;
    }
  }

  // The point, once both have come: null before.
  point() {
    if (!this.sortEnd || !this.result) return null;
    return pointOf(this.sortEnd, this.result);
  }
}

// A point of the plot, from the run's sortEnd and result records:
// `ns` null where the browser's clock was too coarse for the sort, and
// `linearChecks` null where the program's record does not carry it.
export function pointOf(sortEnd, result) {
  return Object.freeze({
    n: sortEnd.n,
    comparisons: sortEnd.comparisons,
    exchanges: sortEnd.exchanges,
    ns: sortEnd.ns,
    probes: result.probes,
    calls: result.calls,
    linearChecks: Object.hasOwn(result, 'linearChecks') ? result.linearChecks : null,
  });
}

// The curves drawn beside the points, in the notation of Polish schools
// ([x] the integer part of x). The bit length of n is [log2 n] + 1 exactly,
// where a floating logarithm can miss at a power of two.
export const kCurves = Object.freeze({
  pairs: { label: 'n·(n − 1)', of: (n) => n * (n - 1) },
  half: { label: 'n·(n − 1) : 2', of: (n) => n * (n - 1) / 2 },
  halving: { label: '[log₂ n] + 1', of: (n) => 32 - Math.clz32(n) },
});

// The time's guide: c·n², through the point of the largest n timed, where
// the start of the sort costs least beside its comparisons.
export function squareThrough([n0, value]) {
  return (n) => value * (n / n0) ** 2;
}

// A smooth curve's vertices over [lo, hi], evenly spaced on the log scale.
export function curvePoints(of, [lo, hi], count = 48) {
  const points = [];
  for (let k = 0; k <= count; ++k) {
    const n = lo * (hi / lo) ** (k / count);
    points.push([n, of(n)]);
  }
  return points;
}

// [log2 n] + 1 over [lo, hi] as the steps it is: a rise at each power of
// two, level between.
export function halvingSteps([lo, hi]) {
  const of = kCurves.halving.of;
  const points = [[lo, of(lo)]];
  for (let power = 2 ** (of(lo)); power <= hi; power *= 2) {
    points.push([power, of(power - 1)], [power, of(power)]);
  }
  points.push([hi, of(Math.floor(hi))]);
  return points;
}

const orNone = (value, write) => (value === null ? '—' : write(value));

// The table beside the plot: a row a point, by n; the linear search's
// column only when some point has it.
export function tableOf(points) {
  const withLinear = points.some((p) => p.linearChecks !== null);
  const columns = ['n', 'porównania', kCurves.pairs.label, 'zamiany', kCurves.half.label,
                   'czas sortowania', 'sprawdzone środki', kCurves.halving.label];
  if (withLinear) columns.push('wyszukiwanie liniowe');
  const rows = [...points].sort((a, b) => a.n - b.n).map((p) => {
    const row = [countLabel(p.n), countLabel(p.comparisons), countLabel(kCurves.pairs.of(p.n)),
                 countLabel(p.exchanges), countLabel(kCurves.half.of(p.n)),
                 orNone(p.ns, timeLabel), countLabel(p.probes),
                 countLabel(kCurves.halving.of(p.n))];
    if (withLinear) row.push(orNone(p.linearChecks, countLabel));
    return row;
  });
  return { columns, rows };
}

// A point in words, for the live region.
export function pointWords(p) {
  const parts = [`n = ${countLabel(p.n)}: porównania ${countLabel(p.comparisons)}`,
                 `zamiany ${countLabel(p.exchanges)}`,
                 p.ns === null ? 'czas za krótki dla zegara przeglądarki'
                               : `czas ${timeLabel(p.ns)}`,
                 `sprawdzone środki ${countLabel(p.probes)}`];
  if (p.linearChecks !== null) parts.push(`wyszukiwanie liniowe ${countLabel(p.linearChecks)}`);
  return parts.join(', ') + '.';
}

// What a round of measurements came to, in words.
export function measuredWords({ measured, sizes, failed, stopped }) {
  const parts = [`Zmierzono ${measured} z ${sizes} rozmiarów.`];
  if (failed > 0) parts.push(`Nie udało się: ${failed}.`);
  if (stopped) parts.push('Pomiary przerwano.');
  return parts.join(' ');
}
