// One story in the picture and on the terminal: which steps the console
// printed, the page's words for the others, and the terminal's rows of the
// step shown.
//   node --test web/test/steps-story.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { detailWords, onConsole, saidWords, stepRows } from '../site/steps/story.js';

const compare = (n, pass, i, left, right) => ({
  kind: 'compare', n, record: { pass, i, left, right, exchanged: left > right },
  text: `  Tab[${i}] = ${left} ${left > right ? '> ' : '<='} Tab[${i + 1}] = ${right}: ` +
    (left > right ? 'zamiana' : 'bez zamiany'),
});

test('only the steps the console printed are quoted; the others are the picture\'s detail', () => {
  const cases = [
    // the state, whether the console printed it, the page's words start
    [compare(10, 1, 1, 4, 2), true, null],
    [compare(11, 3, 2, 15, -7), false,
     'Szczegół obrazka. Przebieg 3: Tab[2] = 15 i Tab[3] = -7, lewa większa: zamiana. ' +
     'Terminal tego nie wypisuje: porównania i początki przebiegów wypisuje tylko do n = 10.'],
    [{ kind: 'pass', n: 20, record: { pass: 2 }, text: 'przebieg  2 z 20:' }, false,
     'Szczegół obrazka: początek przebiegu 2 z 20. Terminal tego nie wypisuje'],
    [{ kind: 'pass', n: 3, record: { pass: 2 }, text: 'przebieg 2 z 3:' }, true, null],
    [{ kind: 'sort', n: 12, record: { n: 12 }, text: '' }, true, 'Obrazek pokazuje też każde porównanie'],
    [{ kind: 'sort', n: 10, record: { n: 10 }, text: '' }, true, null],
    [{ kind: 'sort', n: 21, record: { n: 21 }, text: '' }, true, null],
    [{ kind: 'sketch', n: 30, record: { phase: 'before' }, text: 'przed sortowaniem: najmniejsza liczba 1' },
     false, 'Szczegół obrazka, którego terminal nie wypisuje: przed sortowaniem: najmniejsza'],
    [{ kind: 'passEnd', n: 20,
       record: { pass: 1, exchanges: 0, sortedFrom: 1, values: [1, 2] }, text: '' }, true, null],
  ];
  for (const [state, printed, words] of cases) {
    const name = `${state.kind} at n = ${state.n}`;
    assert.equal(onConsole(state), printed, name);
    const said = detailWords(state);
    if (words === null) assert.equal(said, null, name);
    else assert.ok(said?.startsWith(words), `${name}: ${said}`);
    // The live region names the detail too.
    assert.equal(saidWords(state).startsWith('Szczegół obrazka: '), !printed, name);
  }
});

test('the terminal\'s rows of a step are found by following the printed steps in order', () => {
  const sort = { kind: 'sort', n: 3, text: 'sortowanie babelkowe: n = 3\npozycja:    1  2  3' };
  const same = compare(3, 1, 1, 1, 2);
  const sameAgain = compare(3, 2, 1, 1, 2);
  const end = { kind: 'passEnd', n: 3, text: 'po przebiegu 2 (zamian: 0): tablica uporzadkowana' };
  const states = [sort, same, sameAgain, end];
  const rows = [
    'Wprowadzone liczby', '1, 2, 3, ',
    '| sortowanie babelkowe: n = 3', '| pozycja:    1  2  3',
    '|   Tab[1] = 1 <= Tab[2] = 2: bez zamiany',
    '|   Tab[1] = 1 <= Tab[2] = 2: bez zamiany',
    // A narrow terminal wraps a line at a space.
    '| po przebiegu 2 (zamian: 0):', 'tablica uporzadkowana',
    'Wprowadzone liczby po posortowaniu',
  ];
  const cases = [
    // the state, its rows
    [0, { first: 2, last: 3 }],
    [1, { first: 4, last: 4 }],
    [2, { first: 5, last: 5 }],  // the same words, a row further
    [3, { first: 6, last: 7 }],
  ];
  for (const [at, want] of cases) assert.deepEqual(stepRows(rows, states, at), want, `step ${at}`);
  // Not drawn yet.
  assert.equal(stepRows(rows.slice(0, 5), states, 2), null);
  // A comparison the console did not print: the rows of its pass's end.
  const big = (s) => ({ ...s, n: 12 });
  const unprinted = [big(sort), big(same), big(end)];
  const printedRows = rows.filter((row) => !row.includes('Tab[1]'));
  assert.deepEqual(stepRows(printedRows, unprinted, 1), { first: 4, last: 5 });
});
