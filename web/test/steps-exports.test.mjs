// The pass table a small run's states make, and its two formats:
//   node --test web/test/steps-exports.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { passTable, toCsv, toMarkdown } from '../site/steps-exports.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

test('the pass table, and the blank copy for students', () => {
  const { states } = logOf(fixture('three.jsonl'));
  assert.equal(toCsv(passTable(states)),
               'przebieg,zamian,Tab[1],Tab[2],Tab[3]\r\n0,,3,1,2\r\n1,2,1,2,3\r\n' +
               '2,0,1,2,3\r\n3,0,1,2,3\r\n');
  assert.equal(toMarkdown(passTable(states, { blank: true })),
               '| przebieg | zamian | Tab[1] | Tab[2] | Tab[3] |\n' +
               '|---|---|---|---|---|\n' +
               '| 0 |   | 3 | 1 | 2 |\n' +
               '| 1 | 2 | 1 | 2 | 3 |\n' +
               '| 2 |   |   |   |   |\n' +
               '| 3 |   |   |   |   |\n');
});

test('no pass table without a small table\'s values', () => {
  for (const [name, records] of [['a large table', fixture('large.jsonl')],
                                 ['no records yet', '']]) {
    assert.equal(passTable(logOf(records).states), null, name);
  }
});
