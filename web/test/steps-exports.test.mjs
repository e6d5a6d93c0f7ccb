// The pass table a small run's states make, and its two formats:
//   node --test web/test/steps-exports.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { passTable, toCsv, toMarkdown, worksheets } from '../site/steps/exports.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

test('the pass table, and the blank copy for students', () => {
  const { states } = logOf(fixture('three.jsonl'));
  // As a Polish spreadsheet reads it: UTF-8 after its byte-order mark,
  // rows at line ends, cells at semicolons.
  const csv = toCsv(passTable(states));
  assert.ok(csv.startsWith('\uFEFF'), 'a byte-order mark');
  assert.deepEqual(csv.slice(1).split('\r\n').map((row) => row.split(';')),
                   [['przebieg', 'zamian', 'Tab[1]', 'Tab[2]', 'Tab[3]'],
                    ['0', '', '3', '1', '2'], ['1', '2', '1', '2', '3'],
                    ['2', '0', '1', '2', '3'], ['3', '0', '1', '2', '3'], ['']]);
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

test('the worksheets: the data, and a blank row for each pass and each call', () => {
  const { sort, search } = worksheets(logOf(fixture('three.jsonl')).states);
  assert.deepEqual(sort.data, ['Tablica (3 liczby): 3, 1, 2']);
  assert.deepEqual(sort.header, ['przebieg', 'zamian', 'Tab[1]', 'Tab[2]', 'Tab[3]']);
  assert.deepEqual(sort.rows, [['0', '', '3', '1', '2'], ['1', '', '', '', ''],
                               ['2', '', '', '', ''], ['3', '', '', '', '']]);
  assert.deepEqual(search.data, ['Tablica po sortowaniu (3 liczby): 1, 2, 3', 'Szukana liczba: 2']);
  assert.deepEqual(search.slots, [1, 2, 3]);
  assert.deepEqual(search.rows.map((row) => row.join('|')), ['1||||||']);
  for (const [name, records] of [['a large table', fixture('large.jsonl')],
                                 ['no records yet', '']]) {
    assert.deepEqual(worksheets(logOf(records).states), { sort: null, search: null }, name);
  }
});
