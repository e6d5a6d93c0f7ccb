// The terminal's line discipline: what the program may read, and what the
// terminal shows, for keys and pastes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineDiscipline } from '../site/line.js';

test('keys and pastes become what the program reads', () => {
  const cases = [
    // name, what the terminal sends (one string per event), then what the
    // program may read, what shows and whether the input ended.
    ['a line is held until Enter', ['5 3', ' 8\r'], '5 3 8\n', '5 3 8\r\n', false],
    ['Backspace takes the last character back', ['59\x7f8\r'], '58\n', '59\b \b8\r\n', false],
    ['Backspace on an empty line does nothing', ['\x7f\x7f1\r'], '1\n', '1\r\n', false],
    ['a paste of lines, CR LF one line end', ['1 2\r\n3\n4\r'], '1 2\n3\n4\n', '1 2\r\n3\r\n4\r\n', false],
    ['Ctrl-D hands over the line without its end', ['5 3\x04'], '5 3', '5 3', false],
    ['Ctrl-D on an empty line ends the input', ['5\r\x04', '7\r'], '5\n', '5\r\n', true],
    ['function keys type nothing', ['1\x1b[A\x1b[1;5C\x1bOP2\r'], '12\n', '12\r\n', false],
    ['control characters type nothing', ['1\x01\x072\r'], '12\n', '12\r\n', false],
  ];
  for (const [name, events, input, echo, ended] of cases) {
    const line = new LineDiscipline();
    let read = '';
    let shown = '';
    let end = false;
    for (const data of events) {
      if (end) break;
      const result = line.feed(data);
      read += result.input;
      shown += result.echo;
      end = result.ended;
    }
    assert.equal(read, input, name);
    assert.equal(shown, echo, name);
    assert.equal(end, ended, name);
  }
});

test('a line longer than a console holds is cut, not grown without end', () => {
  const line = new LineDiscipline();
  const result = line.feed('7'.repeat(100000) + '\r');
  // 4,095 characters and the line end, as a Linux console's line holds.
  assert.equal(result.input, '7'.repeat(4095) + '\n');
});

test('Ctrl-C stops the run', () => {
  assert.equal(new LineDiscipline().feed('12\x03').interrupt, true);
});
