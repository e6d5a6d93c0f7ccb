// The dialogue in the page: typed and given as files, the pause, the
// keyboard alone and a screen reader, the terminal's rows, the input's
// messages.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { launch } from '../../tools/browsers.mjs';
import {
  consoleErrors, delay, drawn, engine, generator, giveFile, kPrompt, nativeRun, nothingForeign, open,
  pressAtPause, randomNumbers, result, servers, test, typeKeys, typeReadmeExample,
  waitForGreeting, withoutProgress, withSharedMemory, words,
} from './setup.mjs';

test("the README's example, typed key by key, looks as in the README", async () => {
  const page = await open();
  const lines = await typeReadmeExample(page);
  // The listings' last blanks do not show on a terminal.
  const screen = await page.evaluate(() => wbPage.screen());
  assert.deepEqual(screen.slice(0, lines.length).map((line) => line.trimEnd()), lines);
  await page.close();
});

// On a phone the terminal wraps at spaces. Typed key by key, a space that
// falls just past a full row must still part the numbers it stands between.
test('typed key by key on a phone, a space at a row\'s end still parts two numbers', async () => {
  const phone = await launch(engine, { viewport: { width: 390, height: 844 },
                                       sharedMemory: withSharedMemory });
  try {
    const page = await phone.newPage();
    await page.goto(servers.isolated.url + '?test');
    await waitForGreeting(page);
    const columns = await page.evaluate(() => wbPage.columns());
    // A first number, then numbers of four digits, that end exactly at the
    // row's last column; the next space falls where the row ends.
    const numbers = ['1'.repeat((columns - 1) % 5 + 1)];
    while (numbers.join(' ').length < columns) numbers.push(String(1000 + numbers.length));
    assert.equal(numbers.join(' ').length, columns);
    numbers.push('56', '78');
    await typeKeys(page, numbers.join(' ') + '\n0\n');
    await page.waitForFunction(() => wbPage.out.endsWith('Podaj liczbe do wyszukania:\n'));
    const screen = await page.evaluate(() => wbPage.screen());
    const typed = screen.slice(screen.indexOf('Podaj liczby do posortowania i wyszukania') + 1,
                               screen.indexOf('0'));
    assert.deepEqual(typed.join(' ').split(' ').filter((word) => word !== ''), numbers,
                     `${columns} columns: ${JSON.stringify(typed)}`);
    await page.close();
  } finally {
    await phone.close();
  }
});

// A line as a reader wraps it on rows `columns` wide: at spaces, a word
// longer than a row cut where the row ends.
function readerRows(line, columns) {
  const rows = [];
  let row = '';
  for (const word of line.trimEnd().split(' ')) {
    if (row !== '' && row.length + 1 + word.length <= columns) {
      row += ' ' + word;
      continue;
    }
    if (row !== '') rows.push(row);
    row = word;
    for (; row.length > columns; row = row.slice(columns)) rows.push(row.slice(0, columns));
  }
  rows.push(row);
  return rows;
}

// A whole run on phones of three widths: what is typed key by key (keys
// erased at a row's end and past a row's start among them), what the program writes and the
// page's words at the end, each wrapped as a reader would, never inside a
// number or a word.
test('on a phone a whole run wraps at spaces: typed, written and the end message', async (t) => {
  const end = '[Program zakończył działanie, kod wyjścia 0. Enter albo przycisk ' +
              '„Uruchom ponownie” uruchamia go znowu.]';
  for (const [width, height] of [[390, 844], [360, 800], [320, 640]]) {
    await t.test(`${width}x${height}`, async () => {
      const phone = await launch(engine, { viewport: { width, height },
                                           sharedMemory: withSharedMemory });
      try {
        const page = await phone.newPage();
        page.on('consoleError', (text) => consoleErrors.push(text));
        await page.goto(servers.isolated.url + '?test');
        await waitForGreeting(page);
        // A window may not go as narrow as a phone: say at what width it ran.
        const [shown, columns] = await page.evaluate(() => [innerWidth, wbPage.columns()]);
        t.diagnostic(`${width} px asked, ${shown} px shown, ${columns} columns`);
        // Numbers of four digits after a first one so long that one of
        // them begins two columns before the row's end and runs past it.
        const numbers = ['1'.repeat((columns - 3) % 5 || 5)];
        while (numbers.join(' ').length < 2 * columns + 7) {
          numbers.push(String(1000 + 37 * numbers.length));
        }
        const typed = numbers.join(' ');
        // A wrong digit that fills the row, erased, before the right ones;
        // then the number moved to the next row erased with the space before
        // it, back up to the row above, and typed again.
        const crossing = columns - 2;
        await typeKeys(page, typed.slice(0, columns - 1) + '9\b' + typed.slice(columns - 1, crossing + 4) +
                             '\b'.repeat(5) + typed.slice(crossing - 1) + '\n0\n');
        await page.waitForFunction(() => wbPage.out.endsWith('Podaj liczbe do wyszukania:\n'));
        await typeKeys(page, numbers[3] + '\n');
        await pressAtPause(page);
        await page.waitForFunction(() => !wbPage.running && wbPage.drawn());
        const { out, screen } = await page.evaluate(() => ({ out: wbPage.out,
                                                              screen: wbPage.screen() }));
        // What a console shows: the typed lines under their prompts.
        const lines = [];
        for (const line of out.split('\n')) {
          lines.push(line);
          if (line === 'Podaj liczby do posortowania i wyszukania') lines.push(typed, '0');
          if (line === 'Podaj liczbe do wyszukania:') lines.push(numbers[3]);
        }
        lines.push(end);
        assert.deepEqual(screen.map((row) => row.trimEnd()),
                         lines.flatMap((line) => readerRows(line, columns)));
        await page.close();
      } finally {
        await phone.close();
      }
    });
  }
});

// Line editing, Ctrl-D, a bad token: the program must read what a console's
// program would, and so answer as the native one does.
test('typed lines are edited and ended as on a console', async (t) => {
  const cases = [
    { name: 'Backspace', keys: '5 3 9\b8 0 8\n', input: '5 3 8 0 8\n' },
    { name: 'Ctrl-D in the middle of a line hands it over',
      keys: '5 3 8\x04 0\n8\n', input: '5 3 8 0\n8\n' },
    { name: 'Ctrl-D twice ends the input after the line',
      keys: '5 3 8 0 8\x04\x04', input: '5 3 8 0 8' },
    { name: 'Ctrl-D on an empty line ends the input before the 0',
      keys: '5 3\n\x04', input: '5 3\n' },
    { name: 'a bad token is reported and skipped', keys: '5 x3 3 0 3\n',
      input: '5 x3 3 0 3\n' },
  ];
  const page = await open();
  for (const c of cases) {
    await t.test(c.name, async () => {
      await page.evaluate(() => document.getElementById('again').click());
      await waitForGreeting(page);
      await typeKeys(page, c.keys);
      await pressAtPause(page);
      const run = await result(page);
      const expected = nativeRun(c.input);
      assert.equal(run.out, expected.out + kPrompt + '\n');
      assert.equal(run.err, expected.err);
      assert.equal(run.status, expected.status);
    });
  }
  await page.close();
});

test('the pause waits for one key, unechoed, pressed after its prompt', async () => {
  const page = await open();
  await typeKeys(page, '5 3 8 0 8\n');
  await page.waitForFunction(() => wbPage.pausing());
  // Still waiting a while later: nothing but a key ends it.
  await delay(300);
  assert.equal(await page.evaluate(() => wbPage.running), true);
  await page.keyboard.press('x');
  const run = await result(page);
  assert.equal(run.status, 0);
  assert.ok(run.out.endsWith(kPrompt + '\n'));
  const screen = await page.evaluate(() => wbPage.screen());
  // The key does not show after the prompt.
  const prompt = screen.find((line) => line.startsWith('Aby kontynuowac'));
  assert.equal(prompt.trimEnd(), kPrompt.trimEnd());
  await page.close();
});

function randomDialogue(r) {
  const oddities = ['2147483647', '-2147483648', '2147483648', '-0', '+7', '007',
                    'abc', '3x', '--1', '\x1b[2J'];
  const separators = [' ', '  ', '\t', '\n', '\r\n'];
  const count = r.below(4) === 0 ? r.below(3) : r.below(150);
  const values = [];
  for (let i = 0; i < count; ++i) {
    values.push(r.below(8) === 0 ? r.pick(oddities)
                                 : String(r.below(2001) - 1000 || 1));
  }
  const ending = r.below(6);
  if (ending > 0) values.push('0');
  if (ending > 1) values.push(ending === 2 ? '99999' : r.pick(values.slice(0, -1).concat(['5'])));
  let text = '';
  for (const value of values) text += value + r.pick(separators);
  return text;
}

test('20 random dialogues given as files match the native program byte for byte', async (t) => {
  const page = await open();
  const r = generator(20261214);
  for (let i = 0; i < 20; ++i) {
    const input = randomDialogue(r);
    // Every other one dropped on the terminal.
    const dropped = i % 2 === 1;
    await t.test(`dialogue ${i + 1}${dropped ? ', dropped' : ''}: ` +
                 `${JSON.stringify(input).slice(0, 60)}`, async () => {
      const expected = nativeRun(input);
      const run = await giveFile(page, input, dropped);
      assert.equal(run.out, expected.out);
      assert.equal(withoutProgress(run.err), expected.err);
      assert.equal(run.status, expected.status);
    });
  }
  await page.close();
});

test('the keyboard alone runs it again, and a screen reader reads it', async () => {
  const page = await open();
  await typeKeys(page, '5 3 8 0 4\n');
  await pressAtPause(page);
  await result(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => wbPage.runs === 2);
  await waitForGreeting(page);
  // The tree follows the screen when the terminal next renders.
  await page.waitForFunction(() => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    return tree && tree.textContent.includes('Podaj liczby do posortowania');
  });
  const tree = await page.innerText('.xterm-accessibility-tree');
  assert.match(tree, /Program wyszukuje liczbe metoda wyszukiwania binarnego/);
  // Tab leaves the terminal for the page's controls.
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement.id ||
                                            document.activeElement.tagName);
  assert.ok(['file', 'again', 'BUTTON', 'INPUT'].includes(focused), focused);
  await page.close();
});

// The hooks keep the whole output: a person's page, asked for nothing, runs
// without them.
test('the page runs the dialogue without its test hooks unless asked', async () => {
  const page = await open('isolated', { hooks: false });
  await page.waitForFunction(() => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    return tree && tree.textContent.includes('Podaj liczby do posortowania');
  });
  await typeKeys(page, '5 3 8 0 8\n');
  await page.waitForFunction(() => {
    const tree = document.querySelector('.xterm-accessibility-tree');
    return tree && tree.textContent.includes('Aby kontynuowac');
  });
  assert.equal(await page.evaluate(() => typeof wbPage), 'undefined');
  // By path: the page asks for its files under the build's version.
  const loaded = await page.evaluate(
    () => performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname));
  assert.ok(loaded.some((file) => file.endsWith('/run.js')), loaded.join(' '));
  assert.ok(!loaded.some((file) => file.endsWith('/test-hooks.js')), loaded.join(' '));
  await page.close();
});

// What the terminal keeps of a long output, drawn through the page's
// TerminalOutput (which leaves out rows that would scroll away), must be
// what xterm.js keeps of all of it.
test('the terminal draws only the rows it keeps, and ends as if it drew them all', async (t) => {
  const page = await open();
  const digits = (n) => Array.from({ length: n }, (_, i) => String(i * 7919 % 100003)).join(', ');
  const cases = [
    // name, the pieces written, in order
    ['a listing as one long line', ['Wprowadzone liczby\n', digits(30000), '\n']],
    ['many short lines', Array.from({ length: 3000 }, (_, i) => `linia ${i}\n`)],
    ['lines exactly as wide as the terminal', ['x'.repeat(40) + '\n'].concat(
      Array.from({ length: 800 }, () => 'y'.repeat(40) + '\n'))],
    ['a long line after an escape sequence, without a line end',
     ['\r\x1b[Kpostep 5%', '\r\x1b[K', digits(20000)]],
    ['short lines, then a long line, then short lines',
     ['a\nb\n', digits(8000), '\nc\n', 'd'.repeat(4000) + '\ne\n']],
    ['a long line that began before the terminal was reset',
     [digits(9000), 'RESET', 'po\n', digits(9000)]],
    ['text with tabs and Polish letters between long lines',
     [digits(6000), '\tz\u00f3\u0142w\n', digits(6000), '\n\u0105\n']],
  ];
  for (const [name, pieces] of cases) {
    await t.test(name, async () => {
      const result = await page.evaluate(async (pieces) => {
        const { TerminalOutput } = await import('./terminal-output.js');
        const options = { cols: 40, rows: 10, scrollback: 100, convertEol: true };
        const whole = new Terminal(options);
        const trimmed = new Terminal(options);
        let drawn = 0;
        const write = trimmed.write.bind(trimmed);
        trimmed.write = (data, callback) => {
          drawn += data.length;
          write(data, callback);
        };
        const output = new TerminalOutput(trimmed);
        const written = () => new Promise((resolve) => whole.write('', resolve));
        let total = 0;
        // All at once, as output comes faster than a terminal draws it.
        for (const piece of pieces) {
          if (piece === 'RESET') {
            await written();  // xterm.js's own reset leaves a write going
            whole.reset();
            output.reset();
            continue;
          }
          total += piece.length;
          whole.write(piece);
          output.write(piece);
        }
        await written();
        await output.drained();
        const lines = (term) => {
          const buffer = term.buffer.active;
          const all = [];
          for (let i = 0; i < buffer.length; ++i) {
            const line = buffer.getLine(i);
            all.push((line.isWrapped ? '+' : ' ') + line.translateToString(true));
          }
          return { all, x: buffer.cursorX, y: buffer.cursorY };
        };
        const result = { whole: lines(whole), trimmed: lines(trimmed), drawn, total };
        whole.dispose();
        trimmed.dispose();
        return result;
      }, pieces);
      assert.deepEqual(result.trimmed, result.whole);
      if (result.total > 20000) {
        assert.ok(result.drawn < result.total / 2, `${result.drawn} of ${result.total} bytes drawn`);
      }
    });
  }
  await page.close();
});

// What the program says of its input stays beside the terminal after the
// run, when a large listing has scrolled it out of the terminal's history.
test('the program\'s messages on its input stay in a status after the run', async (t) => {
  const junkOf = (count) => Array.from({ length: count }, (_, k) => `j${k + 1}`).join(' ');
  const junk = junkOf(13);
  const cases = [
    // name, the file dropped, what the status says, what it does not
    ["a file starting with 'abc', its listing longer than the terminal's history",
     'abc\n' + randomNumbers(20000), ["pominieto 'abc': to nie jest liczba calkowita"], []],
    ['13 words skipped: 10, then the count and the last', junk + ' 5 0 5\n',
     ["pominieto 'j10'", 'i 2 dalsze komunikaty; ostatni: pominieto \'j13\''], ["'j11'"]],
    ['11 words skipped: the 11th as it is, no count of none', junkOf(11) + ' 5 0 5\n',
     ["pominieto 'j10'", "pominieto 'j11'"], ['dalsz']],
    ['12 words skipped: one more, and the last', junkOf(12) + ' 5 0 5\n',
     ['i 1 dalszy komunikat; ostatni: pominieto \'j12\''], ["'j11'"]],
    ['commas between numbers: the hint', '8,2,9,4,0 7 0 7\n',
     ["pominieto '8,2,9,4,0'", 'Przecinek nie oddziela liczb'], []],
  ];
  const page = await open();
  for (const [name, input, said, unsaid] of cases) {
    await t.test(name, async () => {
      const run = await giveFile(page, input, true);
      assert.equal(run.status, 1);
      assert.equal(await page.getAttribute('#messages', 'role'), 'status');
      const text = await page.textContent('#messages');
      for (const words of said) assert.ok(text.includes(words), `${words} in ${text}`);
      for (const words of unsaid) assert.ok(!text.includes(words), `${words} not in ${text}`);
      if (input.length > 100000) {
        await page.waitForFunction(() => wbPage.drawn());
        const screen = await page.evaluate(() => wbPage.screen().join('\n'));
        assert.ok(!screen.includes("pominieto 'abc'"), 'the terminal has let it go');
      }
    });
  }
  // A paste with commas gets the hint before the program reads a word.
  await page.click('#again');
  await waitForGreeting(page);
  await page.evaluate(() => wbPage.paste('5, 3, 8, '));
  await page.waitForFunction(() => document.querySelector('#messages').textContent
    .includes('Przecinek nie oddziela liczb'));
  await page.close();
});

nothingForeign();
