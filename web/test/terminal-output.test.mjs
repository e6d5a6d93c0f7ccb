// Long lines wrapped at spaces (terminal-output.js's wrapAtSpaces), shown
// on a small terminal of this test's own: what each row shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { wrapAtSpaces } from '../site/terminal-output.js';

// Rows `columns` wide, drawn as xterm.js draws them with convertEol:
// a line feed starts a row, a full row wraps, CSI G, A and K move and erase,
// a backspace from past a full row's end steps back from its last column.
function draw(writes, columns) {
  const rows = [[]];
  let x = 0;
  let y = 0;
  const down = () => {
    ++y;
    if (y === rows.length) rows.push([]);
    x = 0;
  };
  const carry = { spaceAtEnd: false, above: [] };
  for (const piece of writes) {
    const row = rows[y];
    const before = Array.from(row.slice(0, x), (c) => c ?? ' ').join('');
    const word = new TextEncoder().encode(before.slice(before.lastIndexOf(' ') + 1));
    const text = new TextDecoder().decode(wrapAtSpaces(new TextEncoder().encode(piece), columns, x, word,
                                                             carry));
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      const escape = /^\x1b\[(\d*)([GAK])/.exec(text.slice(i));
      if (escape) {
        if (escape[2] === 'G') x = Number(escape[1]) - 1;
        else if (escape[2] === 'A') y = Math.max(0, y - 1);
        else rows[y].length = Math.min(x, rows[y].length);
        i += escape[0].length - 1;
      } else if (c === '\n') {
        down();
      } else if (c === '\r') {
        x = 0;
      } else if (c === '\b') {
        x = Math.max(0, Math.min(x, columns - 1) - 1);
      } else {
        if (x >= columns) down();
        rows[y][x++] = c;
      }
    }
  }
  return rows.map((row) => Array.from(row, (c) => c ?? ' ').join('').trimEnd());
}

// The program's pause, and the page's words when the run has ended.
const kPause = 'Aby kontynuowac, nacisnij dowolny klawisz . . . ';
const kEnd = '\r\n[Program zakończył działanie, kod wyjścia 0. Enter albo przycisk ' +
             '„Uruchom ponownie” uruchamia go znowu.]\r\n';
// 45 digits: wider than either row.
const kLong = '123456789'.repeat(5);

test('a line wider than the terminal wraps at a space, never inside a word', () => {
  const cases = [
    // name, columns, the pieces written, the rows shown
    ['a listing', 8, ['12, 5096, 7, 300\n'], ['12,', '5096, 7,', '300', '']],
    ['a number typed key by key moves whole', 8, ['12, 50', '9', '6', ','], ['12,', '5096,']],
    ['a space where a row ends begins no row', 4, ['abcd efgh ij'], ['abcd', 'efgh', 'ij']],
    ['so too typed key by key', 5, [...'ab cd ef'], ['ab cd', 'ef']],
    ['a number typed after it, a line end after that', 5, [...'ab cd 12\n3'], ['ab cd', '12', '3']],
    ['a line end just after it', 5, [...'ab cd \nef'], ['ab cd', 'ef']],
    ['a line end after it leaves no empty row', 4, ['abcd \nef'], ['abcd', 'ef']],
    ['a word wider than the row is cut, as before', 4, ['abcdefghij'], ['abcd', 'efgh', 'ij']],
    ['escape sequences pass through', 20, ['\r\x1b[Kpostep 5%'], ['postep 5%']],
    ['a Polish letter is one column', 8, ['zażółć gęślą'], ['zażółć', 'gęślą']],
    ['a line that fits is left as it is', 80, ['| przedzial:  ---  ^^^\n'], ['| przedzial:  ---  ^^^', '']],
    // A phone's rows, 39 and 34 columns: numbers typed key by key and
    // listed in one piece, the page's message at a run's end, a word
    // longer than the row.
    ['39: a number typed across the row\'s end moves whole', 39,
      [...'111111 1037 1074 1111 1148 1185 1222 1259 1296'],
      ['111111 1037 1074 1111 1148 1185 1222', '1259 1296']],
    ['39: the same numbers listed in one piece', 39,
      ['111111, 1037, 1074, 1111, 1148, 1185, 1222, 1259, 1296, \n'],
      ['111111, 1037, 1074, 1111, 1148, 1185,', '1222, 1259, 1296,', '']],
    ['34: typed key by key after a prompt', 34,
      ['Podaj liczbe do wyszukania:\n', ...'1 22 333 4444 55555 666666 88888888'],
      ['Podaj liczbe do wyszukania:', '1 22 333 4444 55555 666666', '88888888']],
    ['39: the run\'s end, a full row of Polish letters', 39, [kPause, '\n', kEnd],
      ['Aby kontynuowac, nacisnij dowolny', 'klawisz . . .', '', '[Program zakończył działanie, kod',
       'wyjścia 0. Enter albo przycisk „Uruchom', 'ponownie” uruchamia go znowu.]', '']],
    ['34: the run\'s end', 34, [kPause, '\n', kEnd],
      ['Aby kontynuowac, nacisnij dowolny', 'klawisz . . .', '', '[Program zakończył działanie, kod',
       'wyjścia 0. Enter albo przycisk', '„Uruchom ponownie” uruchamia go', 'znowu.]', '']],
    ['39: a number longer than the row, typed key by key', 39, [...'ab ' + kLong],
      ['ab', kLong.slice(0, 39), kLong.slice(39)]],
    ['34: so too written whole', 34, ['ab ' + kLong + ' cd\n'],
      ['ab', kLong.slice(0, 34), kLong.slice(34) + ' cd', '']],
    // Backspace, as the line editor echoes it.
    ['a full row\'s last character erased, and another typed', 5,
      [...'abcde', '\b \b', 'x'], ['abcdx']],
    ['two erased at a full row\'s end', 5, [...'ab cd', '\b \b', '\b \b', 'x'], ['ab x']],
    ['39: a number corrected at the row\'s end, then moved whole', 39,
      [...'11111 1037 1074 1111 1148 1185 1222 125', '\b \b', '9', '6'],
      ['11111 1037 1074 1111 1148 1185 1222', '1296']],
    ['34: so too when the keys come in one write', 34,
      [...'1 22 333 4444 55555 666666 7777777', '\b \b88'],
      ['1 22 333 4444 55555 666666', '77777788']],
    ['a space left out at the row\'s end erased: the word goes on', 5,
      [...'ab cd ', '\b \b', 'e'], ['ab', 'cde']],
    ['a number moved to the next row, erased there', 8,
      [...'12, 50967', '\b \b', '\b \b', '1'], ['12,', '5091']],
    ['erased back past the row\'s start: a digit typed joins the row above', 8,
      [...'12, 50967', ...Array(6).fill('\b \b'), '4', '\r\n', 'z'], ['12,4', 'z']],
    ['back past a space left out: the word before it goes on, moved whole', 5,
      [...'ab cd e', '\b \b', '\b \b', 'f'], ['ab', 'cdf']],
    ['back past a word the row cut', 4, [...'abcdef', '\b \b', '\b \b', '\b \b', 'x'],
      ['abcx', '']],
  ];
  for (const [name, columns, writes, rows] of cases) {
    assert.deepEqual(draw(writes, columns), rows, name);
  }
});
