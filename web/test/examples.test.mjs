// The page's address: what a fragment gives, what it is refused for, and
// the input an example becomes.
//   node --test web/test/examples.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kAddressNumbersMost, kExamples, exampleInput, readAddress,
         writeAddress } from '../site/examples.js';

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
    ['as many numbers as a link carries', `#liczby=${many(kAddressNumbersMost)}&szukana=7`,
     { steps: null, numbers: Array(kAddressNumbersMost).fill(7), sought: 7 }],
  ];
  for (const [name, hash, expected] of cases) {
    assert.deepEqual(readAddress(hash), expected, name);
  }
});

test('a fragment with anything else is refused, with the reason', () => {
  const notNumbers = 'liczby muszą być całkowite, różne od zera';
  const cases = [
    // the reason, and the fragments refused for it, each by name
    ['nieznany parametr adresu', {
      'an unknown key': '#kroki=1&x=1',
      'a script for a key': '#<script>=1',
    }],
    ['kroki=0 albo kroki=1', {
      'the switch neither 0 nor 1': '#kroki=2',
      'the switch empty': '#kroki=',
    }],
    ['liczby i szukana idą razem', {
      'numbers without the one to find': '#liczby=1,2',
      'the one to find alone': '#szukana=3',
    }],
    [notNumbers, {
      '0 among the numbers, which ends them': '#liczby=1,0,2&szukana=1',
      'past int32': '#liczby=2147483648&szukana=1',
      'below int32': '#liczby=-2147483649&szukana=1',
      'a fraction': '#liczby=1.5&szukana=1',
      'an exponent': '#liczby=1e3&szukana=1',
      'a plus, which the fragment reads as a space': '#liczby=+3&szukana=1',
      'an empty number': '#liczby=1,,2&szukana=1',
      'code for a number': '#liczby=alert(1)&szukana=1',
    }],
    ['za dużo liczb', {
      'one number too many': `#liczby=${many(kAddressNumbersMost + 1)}&szukana=7`,
    }],
    ['szukana musi być liczbą całkowitą', {
      'a word to find': '#liczby=1&szukana=x',
      'nothing to find': '#liczby=1&szukana=',
    }],
    ['adres jest za długi', {
      'a fragment too long to read': '#liczby=' + '1'.repeat(12000) + '&szukana=1',
    }],
  ];
  for (const [fault, fragments] of cases) {
    for (const [name, hash] of Object.entries(fragments)) {
      assert.deepEqual(readAddress(hash), { fault }, name);
    }
  }
});

test('a page\'s state written into its fragment reads back the same', () => {
  const cases = [
    // name, the state, its fragment
    ['nothing to keep', { steps: false }, '#'],
    ['the steps on', { steps: true }, '#kroki=1'],
    ['an example, commas as commas', { steps: true, numbers: [7, 7, 7], sought: 7 },
     '#kroki=1&liczby=7,7,7&szukana=7'],
    ['negatives', { steps: false, numbers: [3, -1, 2], sought: -9 },
     '#liczby=3,-1,2&szukana=-9'],
    ...kExamples.map(({ name, numbers, sought }) =>
      [`the example ${name}`, { steps: true, numbers, sought },
       `#kroki=1&liczby=${numbers.join(',')}&szukana=${sought}`]),
  ];
  for (const [name, state, hash] of cases) {
    assert.equal(writeAddress(state), hash, name);
    assert.deepEqual(readAddress(hash), {
      steps: state.steps ? true : null, numbers: state.numbers ?? null,
      sought: state.sought ?? null }, name);
  }
});

test('an example becomes the dialogue\'s input: the numbers, the 0 that ends them, the one to find', () => {
  const cases = [
    [{ numbers: [5, 3, 8], sought: 8 }, '5 3 8 0\n8\n'],
    [{ numbers: [-2147483648, 2147483647], sought: -1 }, '-2147483648 2147483647 0\n-1\n'],
  ];
  for (const [example, input] of cases) {
    assert.equal(new TextDecoder().decode(exampleInput(example)), input);
  }
});
