// The picture's keys: which command each gives, and where a control keeps
// its own.
//   node --test web/test/steps-controls.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keyCommand, speedWords } from '../site/steps/controls.js';

// A key pressed with the focus on `where`: the picture, a button or the
// speed slider.
function press(key, where = 'picture', modifiers = {}) {
  const control = where !== 'picture';
  const target = { type: where === 'slider' ? 'range' : where === 'button' ? 'button' : undefined,
                   closest: (selector) => (control && selector === 'button, input' ? target : null) };
  return keyCommand({ key, target, altKey: false, ctrlKey: false, metaKey: false, ...modifiers });
}

test('each key its command; the slider keeps its arrows, a control its Space', () => {
  const cases = [
    // the key, where the focus is, the command (null: the key is left alone)
    ['k', 'picture', 'play'], ['K', 'button', 'play'], [' ', 'picture', 'play'],
    [' ', 'button', null], [' ', 'slider', null],
    ['l', 'picture', 'forward'], ['L', 'slider', 'forward'],
    ['ArrowRight', 'picture', 'forward'], ['ArrowRight', 'button', 'forward'],
    ['ArrowRight', 'slider', null],
    ['j', 'picture', 'back'], ['J', 'button', 'back'],
    ['ArrowLeft', 'picture', 'back'], ['ArrowLeft', 'slider', null],
    ['n', 'picture', 'pass'], ['N', 'slider', 'pass'],
    ['w', 'picture', 'search'], ['W', 'button', 'search'],
    ['End', 'picture', 'end'], ['Home', 'button', 'start'],
    ['+', 'picture', 'faster'], ['+', 'slider', 'faster'],
    ['-', 'picture', 'slower'], ['−', 'button', 'slower'],
    ['x', 'picture', null], ['Enter', 'picture', null], ['Tab', 'picture', null],
  ];
  for (const [key, where, command] of cases) {
    assert.equal(press(key, where), command, `${JSON.stringify(key)} on the ${where}`);
  }
});

test('a key with Ctrl, Alt or Meta is the browser\'s', () => {
  for (const modifier of ['ctrlKey', 'altKey', 'metaKey']) {
    for (const key of ['l', 'k', '+', 'ArrowRight']) {
      assert.equal(press(key, 'picture', { [modifier]: true }), null, `${modifier} ${key}`);
    }
  }
});

test('the speed slider\'s value in words, each speed its step\'s time', () => {
  const cases = [[1, '1 z 8, krok co 2 sekundy'], [2, '2 z 8, krok co 1,3 sekundy'],
                 [4, '4 z 8, krok co 0,6 sekundy'], [8, '8 z 8, krok co 0,08 sekundy']];
  for (const [speed, words] of cases) assert.equal(speedWords(speed), words, String(speed));
});
