// The figure's caption for each kind of state, from step records written
// by hand: the right numbers in the right words.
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

test('a small table: each step, the pair as compared, the table as it is after', () => {
  const cases = [
    // the records, the state (kind, which), its caption
    ['three.jsonl', 'sort', 0, 'Tablica przed sortowaniem (3 liczb): 3, 1, 2.'],
    ['three.jsonl', 'pass', 0, 'Przebieg 1 się zaczyna. Tablica: 3, 1, 2.'],
    ['three.jsonl', 'compare', 0,
     'Przebieg 1: porównanie Tab[1] = 3 i Tab[2] = 1: zamiana. Tablica: 1, 3, 2.'],
    ['three.jsonl', 'compare', 3,
     'Przebieg 2: porównanie Tab[2] = 2 i Tab[3] = 3: bez zamiany. Tablica: 1, 2, 3.'],
    ['three.jsonl', 'passEnd', 0,
     'Koniec przebiegu 1, zamian: 2. Pozycje 3..3 są już na swoich miejscach. ' +
     'Tablica: 1, 2, 3.'],
    ['three.jsonl', 'sortEnd', 0, 'Posortowane: 1, 2, 3.'],
    ['three.jsonl', 'call', 0,
     'Wywołanie 1: przedział 1..3, środek 2, Tab[2] = 2 jest równa szukanej (2).'],
    ['three.jsonl', 'result', 0, 'Wynik: pozycja 2.'],
    ['sevens.jsonl', 'result', 0,
     'Wynik: pozycja 2. Liczba 7 stoi na pozycjach 1..3, a wyszukiwanie kończy się ' +
     'na pierwszym środku, w którym ją znajdzie – dlatego 2.'],
  ];
  for (const [name, kind, k, words] of cases) {
    assert.equal(caption(stateOf(name, kind, k)), words, `${name} ${kind} ${k}`);
  }
});

test('a large table: the search in the page\'s words, the sort in the record\'s', () => {
  const cases = [
    ['sort', 0, 'sortowanie babelkowe: n = 30'],
    ['sketch', 1, 'po sortowaniu'],
    ['sortEnd', 0, 'przebiegow: 30, porownan: 870, zamian: 50'],
    ['call', 0, 'Wywołanie 1: przedział 1..30, środek 15, Tab[15] = 9 jest większa ' +
                'od szukanej (4).'],
    ['call', 1, 'Wywołanie 2: przedział 1..14, środek 7, Tab[7] = 2 jest mniejsza ' +
                'od szukanej (4).'],
    ['call', 5, 'Wywołanie 6: przedział 11..10 jest pusty.'],
    ['result', 0, 'Liczby 4 nie ma w tablicy: wynik -1.'],
  ];
  for (const [kind, k, words] of cases) {
    assert.equal(caption(stateOf('large.jsonl', kind, k)), words, `${kind} ${k}`);
  }
});
