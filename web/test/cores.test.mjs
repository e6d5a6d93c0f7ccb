// The page's words for the cores the program sorts on.
//   node --test web/test/cores.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sortsOn } from '../site/cores.js';

test('one core is said as one, more as their count', () => {
  const cases = [
    [1, 'Program sortuje na jednym rdzeniu procesora.'],
    [2, 'Program sortuje na 2 rdzeniach procesora naraz.'],
    [8, 'Program sortuje na 8 rdzeniach procesora naraz.'],
  ];
  for (const [cores, words] of cases) assert.equal(sortsOn(cores), words, String(cores));
});
