// "Losowe liczby": the input drawn, and the count as typed:
//   node --test web/test/random-numbers.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { countOf, randomInput } from '../site/random-numbers.js';

// A seeded stand-in for Math.random, so that a failure repeats.
function seeded(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const valid = (v) => Number.isInteger(v) && v !== 0 && v >= -99 && v <= 99;

test('the count asked for, never a 0 (it would end the numbers), within -99..99', () => {
  for (const count of [1, 20, 1000]) {
    const { numbers, sought } = randomInput(count, seeded(count));
    assert.equal(numbers.length, count);
    assert.ok(numbers.every(valid), JSON.stringify(numbers));
    assert.ok(valid(sought), String(sought));
  }
  // The generator's two ends: the least and the greatest value, not 0.
  assert.deepEqual(randomInput(3, () => 0), { numbers: [-99, -99, -99], sought: -99 });
  assert.deepEqual(randomInput(3, () => 1 - 2 ** -40), { numbers: [99, 99, 99], sought: 99 });
});

test('the number to find is one of them about half the time, absent at other times', () => {
  const random = seeded(45);
  let among = 0;
  for (let k = 0; k < 400; ++k) {
    const { numbers, sought } = randomInput(5, random);
    if (numbers.includes(sought)) ++among;
  }
  assert.ok(among > 100 && among < 400, String(among));
});

test('the number to find, when one of them, may be any of them, the last too', () => {
  // The draws in turn: the values, whether to take one of them, which one.
  const drawn = (picks) => {
    const draws = [0.5, 0.6, 0.7, 0.1, ...picks];
    return () => draws.shift();
  };
  const numbers = [1, 20, 40];
  const cases = [[0, 1], [0.5, 20], [1 - 2 ** -40, 40]];
  for (const [pick, sought] of cases) {
    assert.deepEqual(randomInput(3, drawn([pick])), { numbers, sought }, String(pick));
  }
});

test('the count typed, kept within what a link holds', () => {
  const cases = [['12', 12], ['1', 1], ['0', 1], ['-5', 1], ['5000', 1000], ['7.9', 7],
                 ['', 10], ['abc', 10]];
  for (const [text, count] of cases) assert.equal(countOf(text), count, JSON.stringify(text));
});
