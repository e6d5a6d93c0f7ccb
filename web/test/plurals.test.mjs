// The page's words for a count, in the three Polish forms.
//   node --test web/test/plurals.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { counted, kNumbers, pluralForm } from '../site/plurals.js';

test('each count takes its form: 1, 2-4 but not 12-14, and the rest', () => {
  const cases = [
    // the form, and the counts that take it
    ['liczba', [1]],
    ['liczby', [2, 3, 4, 22, 23, 24, 32, 102, 104, 1002, 999994]],
    ['liczb', [0, 5, 6, 9, 10, 11, 12, 13, 14, 15, 20, 21, 25, 100, 101, 111, 112, 113, 114,
               1000, 1001, 999999]],
  ];
  for (const [form, counts] of cases) {
    for (const count of counts) assert.equal(pluralForm(count, kNumbers), form, String(count));
  }
});

test('a count is written as Polish groups it, with its word', () => {
  const cases = [[1, '1 liczba'], [4, '4 liczby'], [1000, '1000 liczb'],
                 [12345, '12 345 liczb'], [1000002, '1 000 002 liczby']];
  for (const [count, words] of cases) {
    assert.equal(counted(count, kNumbers).replace(/\s/g, ' '), words, String(count));
  }
});
