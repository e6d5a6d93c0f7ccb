// The picture's states from step records written by hand:
//   node --test web/test/steps-model.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { StepLog, endOfPass } from '../site/steps/model.js';
import { kRecordShapes } from '../site/step-schema.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

test('one state per record, whatever the batches cut', () => {
  const text = fixture('three.jsonl');
  const whole = logOf(text);
  assert.deepEqual(whole.faults, []);
  assert.equal(whole.states.length, text.trim().split('\n').length);
  // Cut in the middle of a record: the line waits for its end.
  const cut = new StepLog();
  const at = text.indexOf('"exchanged":true') + 3;
  assert.equal(cut.feed(text.slice(0, at)), 2);
  cut.feed(text.slice(at));
  assert.deepEqual(cut.states.map((s) => s.values), whole.states.map((s) => s.values));
});

test('an exchange moves the pair, its bars with it, and counts', () => {
  const { states } = logOf(fixture('three.jsonl'));
  const shown = states.map((s) => [s.kind, s.values.join(' '), s.ids.join(' '),
                                   s.compared, s.comparisons, s.exchanges,
                                   s.sortedFrom]);
  assert.deepEqual(shown.slice(0, 6), [
    ['sort', '3 1 2', '0 1 2', 0, 0, 0, 0],
    ['pass', '3 1 2', '0 1 2', 0, 0, 0, 0],
    ['compare', '1 3 2', '1 0 2', 1, 1, 1, 0],
    ['compare', '1 2 3', '1 2 0', 2, 2, 2, 0],
    ['passEnd', '1 2 3', '1 2 0', 0, 2, 2, 3],
    ['pass', '1 2 3', '1 2 0', 0, 2, 2, 3],
  ]);
  const last = states[states.length - 1];
  assert.equal(last.result.position, 2);
  assert.equal(last.calls.length, 1);
  // Earlier states are kept as they were: a step back is exact.
  assert.equal(states[0].values.join(' '), '3 1 2');
});

test('records that do not fit the table drawn or the records\' shape are refused, not drawn', () => {
  const cases = [
    ['a pair other than the table holds',
     '{"e":"compare","pass":1,"i":1,"left":1,"right":3,"exchanged":true,"line":"exchange",' +
     '"text":"x"}'],
    ['a slot past the table',
     '{"e":"compare","pass":1,"i":3,"left":2,"right":9,"exchanged":true,"line":"exchange",' +
     '"text":"x"}'],
    ['no text', '{"e":"pass","pass":1,"line":"passLoop"}'],
    // Against the program's shape of the records:
    ['a field the program never writes',
     '{"e":"pass","pass":1,"lap":1,"line":"passLoop","text":"x"}'],
    ['a negative pass', '{"e":"pass","pass":-1,"line":"passLoop","text":"x"}'],
    ['a small table without its values', '{"e":"sort","n":2,"line":"sort","text":"x"}'],
    ['a line its kind never ends on', '{"e":"pass","pass":1,"line":"exchange","text":"x"}'],
    ['no line', '{"e":"pass","pass":1,"text":"x"}'],
    ['an order the search never writes',
     '{"e":"call","depth":1,"lower":1,"upper":3,"sought":2,"middle":2,"value":2,' +
     '"order":"?","line":"found","text":"x"}'],
    ['an unknown kind', '{"e":"shuffle","text":"x"}'],
    ['not JSON', '{"e":'],
  ];
  for (const [name, line] of cases) {
    const log = logOf('{"e":"sort","n":3,"values":[3,1,2],"line":"sort","text":"s"}\n' +
                      line + '\n');
    assert.equal(log.states.length, 1, name);
    assert.equal(log.faults.length, 1, name);
  }
});

test('to the end of the pass: each pass\'s end, then the sort\'s summary, then the result', () => {
  const cases = [
    // the records, where "to the end of the pass" stops, pressed from the
    // first state on
    ['three.jsonl', ['passEnd 1', 'passEnd 2', 'passEnd 3', 'sortEnd', 'result']],
    ['sevens.jsonl', ['passEnd 1', 'sortEnd', 'result']],
    ['large.jsonl', ['sortEnd', 'result']],
  ];
  for (const [name, expected] of cases) {
    const { states } = logOf(fixture(name));
    const label = (s) => (s.kind === 'passEnd' ? `passEnd ${s.pass}` : s.kind);
    const stops = [];
    for (let at = 0; at < states.length - 1 && stops.length <= expected.length;) {
      at = endOfPass(states, at);
      stops.push(label(states[at]));
    }
    assert.deepEqual(stops, expected, name);
    // From a comparison, to the end of its own pass; from the last state,
    // nowhere.
    const comparing = states.findIndex((s) => s.kind === 'compare');
    if (comparing >= 0) {
      assert.equal(label(states[endOfPass(states, comparing)]), 'passEnd 1', name);
    }
    assert.equal(endOfPass(states, states.length - 1), states.length - 1, name);
  }
});

// The counters are the summary's, whatever the records before it showed.
test('when the sort ends, the whole table is in place, no pair is marked, and the counters are the summary\'s', () => {
  const cases = [
    // the records, the values by slot (null: a large table's, not given),
    // the counters: pass, comparisons, exchanges
    ['three.jsonl', [1, 2, 3], [3, 6, 2]],
    ['sevens.jsonl', [7, 7, 7], [3, 6, 0]],
    ['large.jsonl', null, [30, 870, 50]],
  ];
  for (const [name, values, counters] of cases) {
    const { states } = logOf(fixture(name));
    const at = states.findIndex((s) => s.kind === 'sortEnd');
    const end = states[at];
    assert.deepEqual([end.pass, end.comparisons, end.exchanges], counters, name);
    assert.equal(end.summary, end.record, name);
    assert.equal(end.compared, 0, name);
    assert.deepEqual(end.values, values, name);
    if (values) {
      // Slots 1..n, all of them; and so on through the search.
      for (const s of states.slice(at)) assert.equal(s.sortedFrom, 1, `${name} ${s.kind}`);
    }
  }
});

test('a large table: sketches, pass groups, the summary and the calls, no values', () => {
  const log = logOf(fixture('large.jsonl'));
  assert.deepEqual(log.faults, []);
  const last = log.states[log.states.length - 1];
  assert.equal(last.values, null);
  assert.equal(last.n, 30);
  assert.deepEqual(Object.keys(last.sketches).sort(), ['after', 'before']);
  assert.equal(last.passGroups.length, 3);
  assert.equal(last.summary.exchanges, 50);
  assert.deepEqual(last.calls.map((c) => c.depth), [1, 2, 3, 4, 5, 6]);
});

test('every kind of record the program writes has its state', () => {
  const sample = { unsigned: 1, signed: 1, boolean: true, string: 'x', nanos: null,
                   values: [1, 2, 3], buckets: [[1, 2]], groups: [[1, 3, 0]] };
  for (const [kind, shape] of Object.entries(kRecordShapes)) {
    const record = { e: kind };
    for (const field of shape.fields) {
      if (field.presence === 'empty') continue;
      record[field.key] = field.type === 'choice' ? field.choices[0] : sample[field.type];
    }
    record.text = 'x';
    const log = logOf('{"e":"sort","n":3,"values":[1,2,3],"line":"sort","text":"s"}\n' +
                      JSON.stringify(record) + '\n');
    assert.ok(!log.faults.some((f) => f.startsWith('a kind the picture does not draw')),
              kind);
  }
});
