// "Przewiduj": the question before each step and its answer judged, on the
// program's own records of a sort and of a search for an absent number:
//   node --test web/test/steps-predict.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { judge, questionFor } from '../site/steps/predict.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

// 9 -4 9 2, sought 5: sorted to -4 2 9 9, three calls, the last empty.
const absent = logOf(fixture('absent.jsonl')).states;
// 3 1 2, sought 2: found at the first probe.
const found = logOf(fixture('three.jsonl')).states;

test('each kind of question, judged right and wrong against the next record', () => {
  const cases = [
    // the states, the step from, the kind, a right answer, a wrong one, why
    [absent, 0, 'exchanges', 2, 0, /przebiegu 1 program zamienia 2 pary/],
    [absent, 1, 'pair', 1, 2, /zaczyna od początku tablicy: od pary Tab\[1\] i Tab\[2\]/],
    [absent, 2, 'pair', 2, 1, /Po parze Tab\[1\] i Tab\[2\] przychodzi sąsiednia: Tab\[2\] i Tab\[3\]/],
    [absent, 3, 'exchange', true, false, /9 > 2: .*zamiana/],
    [absent, 6, 'exchange', false, true, /-4 ≤ 9: .*bez zamiany/],
    // After pass 1 the last slot is placed; after pass 3, with no exchange,
    // the two slots left: either of their values is right.
    [absent, 4, 'placed', 9, 2, /Tab\[4\] = 9 stoi już na swoim miejscu/],
    [absent, 14, 'placed', -4, 9, /Tab\[1\.\.2\] \(-4, 2\) stoją już/],
    [absent, 14, 'placed', 2, 9, /Tab\[1\.\.2\]/],
    [absent, 21, 'middle', 2, 3, /środek = \(1 \+ 4\) div 2 = 2/],
    [absent, 22, 'side', 'left', 'right', /9 > 5: .*na lewo od środka, a tam przedział jest pusty/],
    [absent, 24, 'place', 3, 4, /-1, a 5 stałaby na miejscu 3: między Tab\[2\] = 2 a Tab\[3\] = 9/],
    [found, 13, 'middle', 2, 1, /\(1 \+ 3\) div 2 = 2/],
    [found, 14, 'returns', 2, -1, /Tab\[2\] = 2: wywołanie zwraca 2/],
  ];
  for (const [states, at, kind, right, wrong, why] of cases) {
    const name = `${kind} before step ${at + 2}`;
    const question = questionFor(states, at);
    assert.equal(question?.kind, kind, name);
    assert.ok(question.text.length > 0, name);
    if (question.choices) {
      const values = question.choices.map((c) => c.value);
      assert.ok(values.includes(right) && values.includes(wrong), name);
    }
    const yes = judge(question, right);
    assert.equal(yes.right, true, name);
    assert.match(yes.words, /^Dobrze\. /, name);
    assert.match(yes.words, why, name);
    const no = judge(question, wrong);
    assert.equal(no.right, false, name);
    assert.match(no.words, /^Nie tym razem: to /, name);
    assert.match(no.words, why, name);
  }
});

test('no question where the next step has nothing to foresee', () => {
  const one = logOf('{"e":"sort","n":1,"values":[5],"line":"sort","text":"s"}\n' +
                    '{"e":"pass","pass":1,"line":"passLoop","text":"p"}\n' +
                    '{"e":"passEnd","pass":1,"exchanges":0,"sortedFrom":1,"values":[5],"line":"pairLoop","text":"e"}\n')
    .states;
  assert.equal(one.length, 3);
  const cases = [
    // a pass that places nothing new, the summary, the empty range, the end
    [absent, 19], [absent, 20], [absent, 23], [absent, absent.length - 1],
    // one number: no exchange to count, no value to choose
    [one, 0], [one, 1],
  ];
  for (const [states, at] of cases) {
    assert.equal(questionFor(states, at), null, `before step ${at + 2}: ${states[at + 1]?.kind}`);
  }
});

test('the choices are the table\'s own: its pairs, its values once each, 0 to n-1 exchanges', () => {
  const labels = (at) => questionFor(absent, at).choices.map((c) => c.label);
  assert.deepEqual(labels(1), ['Tab[1] i Tab[2]', 'Tab[2] i Tab[3]', 'Tab[3] i Tab[4]']);
  assert.deepEqual(labels(4), ['-4', '9', '2']);
  assert.deepEqual(labels(0), ['0', '1', '2', '3']);
  assert.deepEqual(questionFor(absent, 24).number, { min: 1, max: 5, label: 'miejsce' });
});
