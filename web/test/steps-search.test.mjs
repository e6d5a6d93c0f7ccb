// The search drawn whole: its counters, the first call to jump to, and an
// absent number's place, from the program's own records:
//   node --test web/test/steps-search.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { countersOf, firstCall, placeOf } from '../site/steps/search-drawn.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

// 9 -4 9 2, sought 5: calls at 22 (probe), 23 (probe), 24 (empty), the
// result at 25, absent, its place before slot 3.
const absent = logOf(fixture('absent.jsonl')).states;
const found = logOf(fixture('three.jsonl')).states;

test('the sort\'s counters during the sort, the search\'s own from its first call', () => {
  const cases = [
    [21, [['Krok', '22 z 26'], ['Przebieg', '4'], ['Porównania', '12'], ['Zamiany', '3']]],
    [22, [['Krok', '23 z 26'], ['Wywołania', '1'], ['Sprawdzone środki', '1']]],
    // The empty range is a call that probes nothing.
    [24, [['Krok', '25 z 26'], ['Wywołania', '3'], ['Sprawdzone środki', '2']]],
    [25, [['Krok', '26 z 26'], ['Wywołania', '3'], ['Sprawdzone środki', '2']]],
  ];
  for (const [at, counters] of cases) {
    assert.deepEqual(countersOf(absent[at], at, absent.length), counters, `step ${at + 1}`);
  }
});

test('the first call is where the search begins; none before its records come', () => {
  assert.equal(firstCall(absent), 22);
  assert.equal(firstCall(found), 14);
  assert.equal(firstCall(absent.slice(0, 22)), -1);
});

test('an absent number\'s place at the empty range and at the result, and nowhere else', () => {
  assert.deepEqual(placeOf(absent[24]),
                   { before: 3, words: 'przedział 3..2 pusty: tu stałaby 5' });
  assert.deepEqual(placeOf(absent[25]), { before: 3, words: 'tu stałaby 5 (miejsce 3)' });
  for (const [states, at] of [[absent, 21], [absent, 22], [absent, 23], [found, 15]]) {
    assert.equal(placeOf(states[at]), null, `${states[at].kind} at ${at + 1}`);
  }
});
