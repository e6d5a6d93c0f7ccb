// "Losowe liczby": a table of the count chosen, drawn at random, run as
// the examples run. Only the input is made here; the program sorts and
// searches it.
import { el } from './element.js';
import { kAddressNumbersMost } from './examples.js';

// Small values, so that the bars and their labels read well; never 0,
// which ends the numbers.
const kMost = 99;
export const kCountFirst = 10;

// `count` numbers from -99..99 without 0, and one to find: half the time
// one of them, else any such value, which may be absent. `random()` as
// Math.random.
export function randomInput(count, random = Math.random) {
  const value = () => {
    const v = Math.floor(random() * 2 * kMost) - kMost;  // -99..98
    return v >= 0 ? v + 1 : v;                            // -99..-1, 1..99
  };
  const numbers = Array.from({ length: count }, value);
  const sought = count > 0 && random() < 0.5 ? numbers[Math.floor(random() * count)] : value();
  return { numbers, sought };
}

// The count as typed, kept within 1..kAddressNumbersMost, so that the
// run's link holds it.
export function countOf(text) {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? Math.max(1, Math.min(kAddressNumbersMost, n)) : kCountFirst;
}

// The button and its count, at the end of `box`; `run(numbers, sought)`
// runs them.
export function addRandomNumbers(box, run) {
  // The button and its count wrap as one.
  const group = el(box, 'span', { class: 'random' });
  const button = el(group, 'button', { type: 'button', id: 'random' }, 'Losowe liczby');
  const label = el(group, 'label', {}, ' ile: ');
  const input = el(label, 'input', { type: 'number', id: 'random-count', min: '1',
                                     max: String(kAddressNumbersMost), step: '1',
                                     inputmode: 'numeric', value: String(kCountFirst) });
  button.addEventListener('click', () => {
    const count = countOf(input.value);
    input.value = String(count);
    const { numbers, sought } = randomInput(count);
    run(numbers, sought);
  });
}
