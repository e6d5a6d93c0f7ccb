// The figure's caption for each kind of state, from step records written
// by hand: the program's words, and the table as the step leaves it.
//   node --test web/test/steps-words.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { caption } from '../site/steps-words.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

// The `k`-th state (from 0) of a kind.
function stateOf(name, kind, k = 0) {
  const state = logOf(fixture(name)).states.filter((s) => s.kind === kind)[k];
  assert.ok(state, `${name} has a ${kind} number ${k}`);
  return state;
}

test('a caption is the record\'s words, unpadded, and a small table as the step leaves it', () => {
  const cases = [
    // the records, the state (kind, which), its caption
    ['three.jsonl', 'sort', 0, 'sortowanie babelkowe: n = 3\nTab: 3, 1, 2'],
    ['three.jsonl', 'compare', 0, 'Tab[1] = 3 > Tab[2] = 1: zamiana\nTab: 1, 3, 2'],
    ['three.jsonl', 'compare', 3, 'Tab[2] = 2 <= Tab[3] = 3\nTab: 1, 2, 3'],
    ['three.jsonl', 'result', 0, 'wynik: pozycja 2\nTab: 1, 2, 3'],
    ['large.jsonl', 'sort', 0, 'sortowanie babelkowe: n = 30'],
    ['large.jsonl', 'result', 0, 'wynik: -1 (liczby nie ma w tablicy)'],
  ];
  for (const [name, kind, k, words] of cases) {
    assert.equal(caption(stateOf(name, kind, k)), words, `${name} ${kind} ${k}`);
  }
  // Lines as the console aligns them come without the padding.
  const padded = { ...stateOf('large.jsonl', 'sort', 0),
                   text: 'pozycja:  1  2\n  Tab[1] = 5 >  Tab[2] = 3: zamiana' };
  assert.equal(caption(padded), 'pozycja: 1 2\nTab[1] = 5 > Tab[2] = 3: zamiana');
});
