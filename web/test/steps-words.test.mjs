// The figure's caption for each kind of state, from step records written
// by hand: the program's words, and the table as the step leaves it.
//   node --test web/test/steps-words.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { caption, spoken } from '../site/steps/words.js';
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

test('the live region says the console\'s symbols in words, each line a sentence', () => {
  const cases = [
    // the record's text, as a screen reader is to say it
    ['  Tab[1] = 12 >  Tab[2] = -5: zamiana', 'Tab 1 równe 12 większe niż Tab 2 równe -5: zamiana.'],
    ['  Tab[2] =  8 <= Tab[3] = 12: bez zamiany',
     'Tab 2 równe 8 mniejsze lub równe Tab 3 równe 12: bez zamiany.'],
    ['liczby Tab[i] i Tab[i+1] zamieniaja sie miejscami, gdy lewa jest wieksza\n' +
     'po przebiegu: * = pozycja objeta zamiana, [ = odtad wszystko na miejscu',
     'liczby Tab i i Tab i plus 1 zamieniaja sie miejscami, gdy lewa jest wieksza. ' +
     'po przebiegu: gwiazdka: pozycja objeta zamiana, nawias kwadratowy: odtad wszystko na miejscu.'],
    ['po przebiegu 4 (zamian: 1), na miejscu od pozycji 3:\n            -5   3*[ 8* 12  19  30',
     'po przebiegu 4 (zamian: 1), na miejscu od pozycji 3: ' +
     '-5 3 (zamiana), odtąd na miejscu: 8 (zamiana) 12 19 30.'],
    ['            [1* 2',  'odtąd na miejscu: 1 (zamiana) 2.'],
    ['wywolanie 2: wyszukanie(4, 6, 10)\nprzedzial:              --  ^^  --\n' +
     '  srodek = (4+6) div 2 = 5\n  szukamy dalej w przedziale 4..4, na lewo od srodka',
     'wywolanie 2: wyszukanie(4, 6, 10). srodek równe (4 plus 6) div 2 równe 5. ' +
     'szukamy dalej w przedziale 4 do 4, na lewo od srodka.'],
    ['wywolanie 4 zwraca -1 -> wywolanie 3\nprzebiegi 5..6 juz nic nie zmieniaja',
     'wywolanie 4 zwraca -1 do wywolanie 3. przebiegi 5 do 6 juz nic nie zmieniaja.'],
    // More than 20 numbers: whole lines, numbers grouped as the program groups them.
    ['sortowanie babelkowe: n = 999 999\nprzebiegow: 999 999, porownan w kazdym: 999 998',
     'sortowanie babelkowe: n równe 999 999. przebiegow: 999 999, porownan w kazdym: 999 998.'],
    ['czas sortowania: za krotki dla zegara, ktory tyka tu co 5 us',
     'czas sortowania: za krotki dla zegara, ktory tyka tu co 5 us.'],
    // The whole part's brackets are no index and no mark of the sorted part.
    ['sprawdzone srodki: 2, najwiecej dla n = 10 000: [log2 10 000] + 1 = 14',
     'sprawdzone srodki: 2, najwiecej dla n równe 10 000: część całkowita z log₂ 10 000 ' +
     'plus 1 równe 14.'],
  ];
  for (const [text, words] of cases) assert.equal(spoken(text), words, text);
});
