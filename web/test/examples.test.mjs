// The page's address: what a fragment gives, what it is refused for, and
// the input an example becomes.
//   node --test web/test/examples.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kAddressNumbersMost, kExamples, exampleInput, listedNumbers, readAddress, runData,
         whyNoRunData, writeAddress } from '../site/examples.js';

const none = { steps: null, numbers: null, sought: null };
const many = (count) => Array(count).fill('7').join(',');

test('a fragment gives the switch, the numbers and the one to find', () => {
  const cases = [
    // name, the fragment, what it gives
    ['no fragment', '', none],
    ['an empty fragment', '#', none],
    ['the steps on', '#kroki=1', { ...none, steps: true }],
    ['the steps off', '#kroki=0', { ...none, steps: false }],
    ['an example', '#kroki=1&liczby=7,7,7&szukana=7',
     { steps: true, numbers: [7, 7, 7], sought: 7 }],
    ['in either order, without the switch', '#szukana=-9&liczby=3,-1,2',
     { steps: null, numbers: [3, -1, 2], sought: -9 }],
    ['the int32 limits, and 0 to find', '#liczby=-2147483648,2147483647&szukana=0',
     { steps: null, numbers: [-2147483648, 2147483647], sought: 0 }],
    ['an empty table, the steps off', '#kroki=0&liczby=&szukana=5',
     { steps: false, numbers: [], sought: 5 }],
    ['as many numbers as a link carries', `#liczby=${many(kAddressNumbersMost)}&szukana=7`,
     { steps: null, numbers: Array(kAddressNumbersMost).fill(7), sought: 7 }],
  ];
  for (const [name, hash, expected] of cases) {
    assert.deepEqual(readAddress(hash), expected, name);
  }
});

test('a fragment with anything else is refused, naming what is wrong', () => {
  const range = 'jest poza zakresem od -2147483648 do 2147483647';
  const cases = [
    // the fragment, what its refusal says
    ['#kroki=1&x=1', 'nieznany parametr „x” (są: kroki, liczby, szukana)'],
    ['#<script>=1', 'nieznany parametr „<script>” (są: kroki, liczby, szukana)'],
    ['#kroki=2', 'kroki=2: może być kroki=0 albo kroki=1'],
    ['#kroki=', 'kroki=: może być kroki=0 albo kroki=1'],
    ['#liczby=1,2', 'brak szukanej liczby (szukana=...)'],
    ['#liczby=abc', 'liczba 1: „abc” nie jest liczbą całkowitą'],
    ['#szukana=3', 'szukana bez liczb (liczby=...)'],
    ['#liczby=1,0,2&szukana=1', 'liczba 2 to 0, a 0 kończy liczby: nie może być jedną z nich'],
    ['#liczby=2147483648&szukana=1', `liczba 1: „2147483648” ${range}`],
    ['#liczby=5,-2147483649&szukana=1', `liczba 2: „-2147483649” ${range}`],
    ['#liczby=1&szukana=99999999999', `szukana: „99999999999” ${range}`],
    ['#liczby=1.5&szukana=1', 'liczba 1: „1.5” nie jest liczbą całkowitą'],
    ['#liczby=1e3&szukana=1', 'liczba 1: „1e3” nie jest liczbą całkowitą'],
    // The fragment reads a plus as a space.
    ['#liczby=+3&szukana=1', 'liczba 1: „ 3” nie jest liczbą całkowitą'],
    ['#liczby=1,,2&szukana=1', 'liczba 2: puste miejsce'],
    ['#liczby=alert(1)&szukana=1', 'liczba 1: „alert(1)” nie jest liczbą całkowitą'],
    ['#liczby=' + 'x'.repeat(30) + '&szukana=1',
     'liczba 1: „xxxxxxxxxxxxxxxxxxxx…” nie jest liczbą całkowitą'],
    [`#liczby=${many(kAddressNumbersMost + 1)}&szukana=7`,
     '1001 liczb, a link mieści najwyżej 1000 liczb'],
    ['#liczby=1&szukana=x', 'szukana: „x” nie jest liczbą całkowitą'],
    ['#liczby=1&szukana=', 'szukana: puste miejsce'],
    ['#liczby=' + '1'.repeat(12000) + '&szukana=1', 'adres jest za długi (najwyżej 12000 znaków)'],
  ];
  for (const [hash, fault] of cases) {
    assert.deepEqual(readAddress(hash), { fault }, hash.slice(0, 40));
  }
});

test('a page\'s state written into its fragment reads back the same', () => {
  const cases = [
    // name, the state, its fragment
    ['nothing to keep', { steps: false }, '#'],
    ['the steps on', { steps: true }, '#kroki=1'],
    ['an example, commas as commas', { steps: true, numbers: [7, 7, 7], sought: 7 },
     '#kroki=1&liczby=7,7,7&szukana=7'],
    ['negatives, the steps off', { steps: false, numbers: [3, -1, 2], sought: -9 },
     '#kroki=0&liczby=3,-1,2&szukana=-9'],
    ...kExamples.map(({ name, numbers, sought }) =>
      [`the example ${name}`, { steps: true, numbers, sought },
       `#kroki=1&liczby=${numbers.join(',')}&szukana=${sought}`]),
  ];
  for (const [name, state, hash] of cases) {
    assert.equal(writeAddress(state), hash, name);
    assert.deepEqual(readAddress(hash), {
      steps: state.steps || state.numbers ? state.steps : null, numbers: state.numbers ?? null,
      sought: state.sought ?? null }, name);
  }
});

test('an example becomes the dialogue\'s input: the numbers, the 0 that ends them, the one to find', () => {
  const cases = [
    [{ numbers: [5, 3, 8], sought: 8 }, '5 3 8 0\n8\n'],
    [{ numbers: [-2147483648, 2147483647], sought: -1 }, '-2147483648 2147483647 0\n-1\n'],
    [{ numbers: [], sought: 4 }, '0\n4\n'],
  ];
  for (const [example, input] of cases) {
    assert.equal(new TextDecoder().decode(exampleInput(example)), input);
  }
});

test('a run\'s input gives its numbers and the one it looked for, as the program reads them', () => {
  const cases = [
    // name, the input (whole, or its start), what a link may carry of it
    ['typed lines', '5 3 8\n0\n8\n', true, { numbers: [5, 3, 8], sought: 8 }],
    ['words that are no int32 skipped, before and after the 0',
     'abc 5 8,2,9 2147483648 -3 0 x 1.5 -7 9', true, { numbers: [5, -3], sought: -7 }],
    ['tabs, CR LF, a byte-order mark, signs and leading zeros',
     '\uFEFF+5\t-0012\r\n000\r\n-0\r\n', true, { numbers: [5, -12], sought: 0 }],
    ['the int32 limits', '-2147483648 2147483647 0 2147483647', true,
     { numbers: [-2147483648, 2147483647], sought: 2147483647 }],
    ['no numbers before the 0', '0 4', true, { numbers: [], sought: 4 }],
    ['ended before the 0', '5 3', true, null],
    ['ended before the one to find', '5 3 0 abc', true, null],
    ['the start of a file, its last word maybe cut', '5 3 0 12', false, null],
    ['the start of a file, its last word whole', '5 3 0 12 ', false, { numbers: [5, 3], sought: 12 }],
    ['one too many', Array(kAddressNumbersMost + 1).fill(7).join(' ') + ' 0 7', true, null],
    ['exactly as many', Array(kAddressNumbersMost).fill(7).join(' ') + ' 0 7', true,
     { numbers: Array(kAddressNumbersMost).fill(7), sought: 7 }],
  ];
  for (const [name, text, whole, expected] of cases) {
    assert.deepEqual(runData(text, whole), expected, name);
  }
});

test('a run\'s input that gives no link says why, where the input is why', () => {
  const start = '5 3 8 0' + ' '.repeat(65527) + '12';  // 65,536 bytes kept of more
  const cases = [
    // name, the input (whole, or its start), whether the program searched, the words
    ['the start of a file cut before the one to find', start, false, true,
     'strona zachowuje tylko początek danych (65\u00a0536 bajtów), a szukana liczba jest dalej'],
    ['... where the program never searched', start, false, false, null],
    ['one too many', Array(kAddressNumbersMost + 1).fill(7).join(' ') + ' 0 7', true, true,
     'ma ono więcej liczb, niż mieści link (najwyżej 1000)'],
    ['... in a start cut', Array(kAddressNumbersMost + 1).fill(7).join(' ') + ' 1', false, false,
     'ma ono więcej liczb, niż mieści link (najwyżej 1000)'],
    ['exactly as many: a link', Array(kAddressNumbersMost).fill(7).join(' ') + ' 0 7', true, true, null],
    ['a start that reaches the one to find: a link', '5 3 0 12 ', false, true, null],
    ['ended before the one to find', '5 3 0 abc', true, true, null],
  ];
  for (const [name, text, whole, searched, expected] of cases) {
    assert.equal(whyNoRunData(text, whole, searched), expected, name);
  }
});

test('the program\'s listing of the numbers read, once its line has ended', () => {
  const head = 'Program wyszukuje liczbe metoda wyszukiwania binarnego\n' +
               'Podaj liczby do posortowania i wyszukania\nWprowadzone liczby\n';
  const cases = [
    [head + '5, -3, 8, \nWprowadzone', [5, -3, 8]],
    [head + '\n', []],
    [head + '5, -3, 8', null],
    ['Program wyszukuje', null],
  ];
  for (const [out, expected] of cases) {
    assert.deepEqual(listedNumbers(out), expected, JSON.stringify(out.slice(-20)));
  }
});
