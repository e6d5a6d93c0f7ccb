// Logarithmic axes for the plot of the cost against n: each power of ten
// an equal step, so that n(n-1) is a straight line and 10 runs of one size
// are as far apart as 100 000 of the next; and the axes' labels, written as
// a Polish page writes numbers.

// A function from [lo, hi] (both above 0) onto [from, to], logarithmic.
export function logScale([lo, hi], [from, to]) {
  const a = Math.log10(lo);
  const span = Math.log10(hi) - a;
  return (value) => from + (Math.log10(value) - a) / span * (to - from);
}

// The powers of ten from lo to hi, as exponents; both ends are powers of
// ten when they come from decadeSpan.
export function decades([lo, hi]) {
  const first = Math.ceil(Math.log10(lo) - 1e-9);
  const last = Math.floor(Math.log10(hi) + 1e-9);
  const found = [];
  for (let k = first; k <= last; ++k) found.push(k);
  return found;
}

// The smallest span of whole decades holding every value above 0, at
// least `least` decades wide (widened upwards); null when no value is.
export function decadeSpan(values, least = 1) {
  const shown = values.filter((v) => Number.isFinite(v) && v > 0);
  if (shown.length === 0) return null;
  const lo = Math.floor(Math.log10(Math.min(...shown)) + 1e-9);
  const hi = Math.max(lo + least, Math.ceil(Math.log10(Math.max(...shown)) - 1e-9));
  return [10 ** lo, 10 ** hi];
}

// Every `step`-th of the decades labelled, so that labels `gap` pixels
// apart fit along `length` pixels; the others keep their grid line.
export function labelStep(count, length, gap) {
  const room = Math.max(1, Math.floor(length / gap));
  return Math.max(1, Math.ceil((count - 1) / room));
}

const kSuperscript = '⁰¹²³⁴⁵⁶⁷⁸⁹';
const superscript = (k) => String(k).replace(/\d/g, (d) => kSuperscript[d]);

// 10^k as an axis label: written out up to 1000, as a power of ten after
// that, so that a phone's narrow axis has room for every decade.
export function powerLabel(k) {
  return k <= 3 ? (10 ** k).toLocaleString('pl-PL') : '10' + superscript(k);
}

const kTimeUnits = [[1e9, 's'], [1e6, 'ms'], [1e3, 'µs'], [1, 'ns']];

// 10^k nanoseconds in the unit that keeps it from 1 to 100 (1 000 s and on
// in seconds).
export function timePowerLabel(k) {
  const [size, unit] = kTimeUnits.find(([size]) => 10 ** k >= size) ?? kTimeUnits[3];
  return (10 ** k / size).toLocaleString('pl-PL') + ' ' + unit;
}

const threeDigits = new Intl.NumberFormat('pl-PL', { maximumSignificantDigits: 3 });

// A time in nanoseconds, to three digits, in the unit of its size.
export function timeLabel(ns) {
  const [size, unit] = kTimeUnits.find(([size]) => ns >= size) ?? kTimeUnits[3];
  return threeDigits.format(ns / size) + ' ' + unit;
}

// A count as a Polish page writes it (10 000, 1000: groups from five digits).
export const countLabel = (value) => value.toLocaleString('pl-PL');
