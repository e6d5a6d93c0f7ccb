// The live region's words for the ear, from records' fields: the comparison,
// the call and the return each as a sentence, with no console symbol read out.
//   node --test web/test/steps-heard.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { heardWords } from '../site/steps/heard.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

const state = (e, n, fields) => ({ kind: e, n, record: { e, text: '', ...fields } });
const compare = (i, left, right, exchanged) =>
  state('compare', 5, { pass: 1, i, left, right, exchanged, line: 'compare' });
const call = (fields) => state('call', 12, { depth: 2, sought: 10, ...fields });
const result = (n, fields) =>
  state('result', n, { equalFrom: -1, equalTo: -1, probes: 1, linearChecks: 1, ...fields });

test('a comparison, a call and a return are said in words, from the fields', () => {
  const cases = [
    // the state, its words
    [compare(1, 15, -7, true), 'Tab[1] = 15 jest większe od Tab[2] = −7: zamiana.'],
    [compare(2, 12, 30, false), 'Tab[2] = 12 jest mniejsze od Tab[3] = 30: bez zamiany.'],
    [compare(3, 8, 8, false), 'Tab[3] = 8 jest równe Tab[4] = 8: bez zamiany.'],
    [compare(4, -12345, -2, false),
     'Tab[4] = −12\u00a0345 jest mniejsze od Tab[5] = −2: bez zamiany.'],
    [call({ lower: 1, upper: 12, middle: 6, value: 4, order: '<', line: 'right' }),
     'Wywołanie 2: szukamy liczby 10 na pozycjach od 1 do 12. Środek to pozycja 6: ' +
     'Tab[6] = 4 jest mniejsze od szukanej liczby: szukamy dalej na prawo od środka, ' +
     'na pozycjach od 7 do 12.'],
    [call({ lower: 5, upper: 6, middle: 5, value: 11, order: '>', line: 'left' }),
     'Wywołanie 2: szukamy liczby 10 na pozycjach od 5 do 6. Środek to pozycja 5: ' +
     'Tab[5] = 11 jest większe od szukanej liczby: na lewo od środka nie ma już żadnej pozycji.'],
    [call({ lower: 7, upper: 7, middle: 7, value: 10, order: '=', line: 'found' }),
     'Wywołanie 2: szukamy liczby 10 na pozycjach od 7 do 7. Środek to pozycja 7: ' +
     'Tab[7] = 10 jest równe szukanej liczbie: znaleziono.'],
    [call({ lower: 8, upper: 7, empty: true, line: 'empty' }),
     'Wywołanie 2: przedział od pozycji 8 do 7 jest pusty, więc liczby 10 tu nie ma.'],
    [result(1, { position: 1, equalFrom: 1, equalTo: 1, calls: 1, sought: 0, line: 'found' }),
     'Wynik: liczba 0 jest na pozycji 1. Wywołanie 1 zwraca 1 programowi. ' +
     'Sprawdzone środki: 1, a dla 1 liczby najwyżej 1. ' +
     'Wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziłoby 1 liczbę.'],
    [result(12, { position: -1, calls: 3, probes: 2, sought: -10, insertAt: 1,
                  linearChecks: 12, line: 'empty' }),
     'Wynik: liczby −10 nie ma w tablicy. Jej miejsce byłoby na pozycji 1. ' +
     'Wywołanie 3 zwraca −1 wywołaniu 2, wywołanie 2 zwraca −1 wywołaniu 1, ' +
     'wywołanie 1 zwraca −1 programowi. Sprawdzone środki: 2, a dla 12 liczb najwyżej 4. ' +
     'Wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziłoby 12 liczb.'],
    // Equal numbers from one slot to another: the range of them is said.
    [result(4, { position: 2, equalFrom: 1, equalTo: 4, calls: 1, sought: 7, linearChecks: 1 }),
     'Wynik: liczba 7 jest na pozycji 2. Ta sama liczba stoi na pozycjach od 1 do 4. ' +
     'Wywołanie 1 zwraca 2 programowi. Sprawdzone środki: 1, a dla 4 liczb najwyżej 3. ' +
     'Wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziłoby 1 liczbę.'],
  ];
  for (const [given, words] of cases) assert.equal(heardWords(given), words);
});

test('the sort\'s end: its counts in their forms, and its time in milliseconds', () => {
  const end = (ns) => state('sortEnd', 4, { n: 4, passes: 4, comparisons: 12, exchanges: 5,
                                           lastExchangePass: 2, ns });
  const counts = 'Koniec sortowania: 4 przebiegi, 12 porównań, 5 zamian. Ostatnia zamiana była ' +
    'w przebiegu 2; następne przebiegi już nic nie zmieniają. ';
  const cases = [
    [1e6, 'Sortowanie trwało 1 milisekundę.'], [2e6, 'Sortowanie trwało 2 milisekundy.'],
    [5e6, 'Sortowanie trwało 5 milisekund.'], [2.5e6, 'Sortowanie trwało 2,5 milisekundy.'],
    [null, 'Czas sortowania: za krótki, by zegar przeglądarki go zmierzył.'],
  ];
  for (const [ns, time] of cases) assert.equal(heardWords(end(ns)), counts + time, String(ns));
});

test('the most middles a search probes is exact at powers of two', () => {
  // The whole part of log₂ n, plus one, where a float's log2 may round.
  const cases = [[1, 1], [2, 2], [3, 2], [4, 3], [1023, 10], [1024, 11], [2 ** 31 - 1, 31]];
  for (const [n, most] of cases) {
    assert.match(heardWords(result(n, { position: 1, calls: 1, sought: 1 })),
                 new RegExp(`liczb[y]? najwyżej ${most}\\.`), `n = ${n}`);
  }
});

test('no step of a run is said with the console\'s symbols or its ASCII words', () => {
  for (const name of ['three.jsonl', 'absent.jsonl', 'large.jsonl', 'sevens.jsonl']) {
    for (const s of logOf(fixture(name)).states) {
      const words = heardWords(s);
      assert.ok(words.length > 0, `${name} ${s.kind}`);
      assert.doesNotMatch(words, /<|>|->|\*|\.\.|\+|log2|\bdiv\b|srodek|przedzial\b|wywolanie|porownan\b|babelkowe|-\d/,
                          `${name} ${s.kind}: ${words}`);
    }
  }
});
