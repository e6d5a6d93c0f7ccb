// One story in the picture and on the terminal: the step box quotes only
// the lines the console printed, says in the page's words what the picture
// alone shows, and the terminal marks the lines of the step shown.
import { kStepsComparisonsMost, kStepsTableMost } from '../step-schema.js';
import { heardWords } from './heard.js';

// Whether the console printed the step: as ShownOnConsole in
// src/steps/steps.cc, every comparison and pass's beginning only up to
// kStepsComparisonsMost numbers, a large table's pictures never.
export function onConsole(state) {
  switch (state.kind) {
    case 'pass':
    case 'compare':
      return state.n <= kStepsComparisonsMost;
    case 'sketch':
    case 'passExchanges':
      return false;
    default:
      return true;
  }
}

const number = (v) => v.toLocaleString('pl-PL');

// The page's words for a step the console did not print, or for one whose
// lines leave the picture's detail unsaid; null where there is nothing to
// add.
export function detailWords(state) {
  const r = state.record;
  if (state.kind === 'sort' && state.n > kStepsComparisonsMost && state.n <= kStepsTableMost) {
    return 'Obrazek pokazuje też każde porównanie i początek każdego przebiegu: to jego ' +
      'szczegóły, których terminal nie wypisuje. Terminal pokazuje tablicę po każdym przebiegu.';
  }
  if (onConsole(state)) return null;
  const why = 'Terminal tego nie wypisuje: porównania i początki przebiegów wypisuje tylko ' +
    `do n = ${kStepsComparisonsMost}.`;
  if (state.kind === 'compare') {
    return `Szczegół obrazka. Przebieg ${number(r.pass)}: Tab[${r.i}] = ${number(r.left)} ` +
      `i Tab[${r.i + 1}] = ${number(r.right)}, ` +
      (r.exchanged ? 'lewa większa: zamiana.' : 'lewa nie większa: bez zamiany.') + ' ' + why;
  }
  if (state.kind === 'pass') {
    return `Szczegół obrazka: początek przebiegu ${number(r.pass)} z ${number(state.n)}. ${why}`;
  }
  // A large table's whole, drawn: the program's words for it, which the
  // console leaves out.
  return 'Szczegół obrazka, którego terminal nie wypisuje: ' +
    state.text.split('\n').join('; ') + '.';
}

// The live region's words for the step, for the ear: named the picture's
// detail where the console did not print them.
export function saidWords(state) {
  return (onConsole(state) ? '' : 'Szczegół obrazka: ') + heardWords(state);
}

// The state whose lines the terminal marks for the state at `at`: its own,
// or for a step the console did not print, the next one it did (the pass's
// end, which the terminal shows), else the last before.
function printedFor(states, at) {
  for (let k = at; k < states.length; ++k) {
    if (onConsole(states[k])) return k;
  }
  for (let k = at - 1; k >= 0; --k) {
    if (onConsole(states[k])) return k;
  }
  return -1;
}

// The terminal's rows { first, last } that hold the lines of the step at
// `at` (or of the printed step for it), found by following every printed
// step's lines in order down `rows` (the terminal's lines, without trailing
// blanks); a line wrapped at a space goes on in the rows after it. Null
// when the terminal does not hold them (yet, or no longer).
export function stepRows(rows, states, at) {
  const target = printedFor(states, at);
  if (target < 0) return null;
  let row = 0;
  for (let k = 0; k <= target; ++k) {
    if (!onConsole(states[k])) continue;
    let first = -1;
    let last = -1;
    for (const line of states[k].text.split('\n')) {
      const want = ('| ' + line).trimEnd();
      while (row < rows.length && !(rows[row] !== '' && want.startsWith(rows[row]))) ++row;
      if (row >= rows.length) return null;
      if (first < 0) first = row;
      let covered = rows[row].length;
      last = row++;
      while (covered < want.length && row < rows.length && !rows[row].startsWith('| ')) {
        covered += rows[row].length + 1;
        last = row++;
      }
    }
    if (k === target) return { first, last };
  }
  return null;
}
