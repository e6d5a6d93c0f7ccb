// The program's progress line as the page reads it from standard error, to
// show beside the terminal: its text as it stands, without the terminal's
// sequences, and nothing once a line end follows it.
//   node --test web/test/progress.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ProgressReader } from '../site/progress.js';

const bytes = (text) => new TextEncoder().encode(text);

test('the progress line is read as it stands, and a line end takes it away', () => {
  const cases = [
    // name, the pieces of standard error, what each leaves shown (null: none)
    ['no progress line', ['wyszukiwanie_binarne: pominieto x\n'], [null]],
    ['drawn, then drawn again', ['\r\x1b[Ksortowanie 12%', '\r\x1b[Ksortowanie 40%'],
     ['sortowanie 12%', 'sortowanie 40%']],
    ['erased', ['\r\x1b[Ksortowanie 97%', '\r\x1b[K'], ['sortowanie 97%', '']],
    ['erased, then a message on its line', ['\r\x1b[Ksortowanie 50%', '\r\x1b[Kwyszukiwanie_binarne: brak liczby\n'],
     ['sortowanie 50%', null]],
    ['a message after the line end', ['\r\x1b[Ksortowanie 5%\r\x1b[K\n', 'wyszukiwanie_binarne: x'],
     [null, null]],
    ['split inside its sequence', ['\r\x1b[', 'Ksortowanie 3%'], ['', 'sortowanie 3%']],
  ];
  for (const [name, pieces, shown] of cases) {
    const reader = new ProgressReader();
    assert.deepEqual(pieces.map((piece) => reader.feed(bytes(piece))), shown, name);
  }
});
