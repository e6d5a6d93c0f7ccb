// One story in the picture and on the terminal: the step box quotes only
// lines the terminal printed and calls the rest the picture's detail, and
// the terminal marks, in view, the lines of the step shown, stepping either
// way. The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { launch } from '../../tools/browsers.mjs';
import {
  consoleErrors, drawn, engine, nothingForeign, open, servers, stepRecords, test,
  withSharedMemory,
} from './setup.mjs';

// What the page shows of the step: the quote, its own words, the terminal
// rows marked and their text, and whether the first of them is drawn on
// the terminal's screen now, selected.
function look(page) {
  return page.evaluate(() => {
    const terminal = document.getElementById('terminal');
    const marked = terminal.dataset.stepRows?.split('-').map(Number) ?? null;
    const screen = wbPage.screen();
    const onScreen = [...terminal.querySelectorAll('.xterm-rows > div')]
      .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd());
    return {
      detail: document.querySelector('#picture figcaption .picture-detail')?.textContent ?? null,
      marked,
      first: marked ? screen[marked[0]] : null,
      inView: marked !== null && onScreen.includes(screen[marked[0]].trimEnd()),
      selected: terminal.querySelectorAll('.xterm-selection div').length > 0,
    };
  });
}

// The lines of the record the terminal has for step k: its own, or for a
// step it did not print, the next one it printed.
function printedFor(records, k, n) {
  const printed = (r) => !['sketch', 'passExchanges'].includes(r.e) &&
    (!['compare', 'pass'].includes(r.e) || n <= 10);
  for (let j = k; j < records.length; ++j) if (printed(records[j])) return [records[j], j === k];
  return [null, false];
}

async function checkStory(page, t) {
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  await page.waitForFunction(() => wbPage.drawn());
  const { out, steps } = await page.evaluate(() => ({ out: wbPage.out, steps: wbPage.steps }));
  const records = stepRecords(steps);
  const n = records[0].n;
  const printedLines = new Set(out.split('\n').filter((line) => line.startsWith('| ')));
  const check = async (k) => {
    // The mark moves at once; the screen follows at its next frame.
    await page.waitForFunction((k) => document.querySelector('[data-counter="Krok"] strong')
      ?.textContent.startsWith(`${k + 1} z`), k);
    await page.waitForFunction(() => {
      const terminal = document.getElementById('terminal');
      const marked = terminal.dataset.stepRows;
      if (!marked) return true;
      const row = wbPage.screen()[Number(marked.split('-')[0])].trimEnd();
      return [...terminal.querySelectorAll('.xterm-rows > div')]
        .some((div) => div.textContent.replace(/\u00a0/g, ' ').trimEnd() === row);
    });
    const now = await drawn(page);
    const seen = await look(page);
    const record = records[k];
    const [printed, own] = printedFor(records, k, n);
    const where = `step ${k + 1} (${record.e})`;
    // Every line quoted is one the terminal printed.
    for (const line of now.quote ? now.quote.split('\n') : []) {
      assert.ok(printedLines.has(('| ' + line).trimEnd()) || printedLines.has('| ' + line),
                `${where}: "${line}" quoted, never printed`);
    }
    assert.equal(now.quote, own ? record.text : '', where);
    if (!own) assert.match(seen.detail ?? '', /^Szczegół obrazka/, where);
    if (record.e === 'sort') {
      assert.equal(/Obrazek pokazuje też każde porównanie/.test(seen.detail ?? ''), n > 10, where);
    }
    // The terminal marks the printed lines of the step, in view.
    assert.ok(seen.marked, `${where}: nothing marked`);
    assert.equal(seen.first, ('| ' + printed.text.split('\n')[0]).trimEnd().slice(0, seen.first.length),
                 where);
    assert.ok(seen.first.length > 2, where);
    assert.ok(seen.inView, `${where}: the marked lines are not in view`);
    assert.ok(seen.selected, `${where}: not selected`);
    return seen.marked;
  };
  await page.focus('#picture svg.bars');
  await page.keyboard.press('Home');
  const marks = [];
  for (let k = 0; k < records.length; ++k) {
    if (k > 0) await page.keyboard.press('ArrowRight');
    marks.push(await check(k));
  }
  // Marks go down the terminal as the steps go on.
  for (let k = 1; k < marks.length; ++k) assert.ok(marks[k][0] >= marks[k - 1][0], `step ${k + 1}`);
  for (let k = records.length - 2; k >= 0; --k) {
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await check(k), marks[k], `back to step ${k + 1}`);
  }
  t.diagnostic(`${records.length} steps, n = ${n}`);
}

const kTwelve = '#kroki=1&liczby=15,-7,3,22,-7,9,15,31,-12,4,9,18&szukana=10';
const kSix = '#kroki=1&liczby=4,-2,7,-2,1,9&szukana=-2';

test('the step box quotes what the terminal printed, and the terminal marks the step', async (t) => {
  for (const hash of [kTwelve, kSix]) {
    await t.test(hash, async (t) => {
      const page = await open('isolated', { hash });
      await checkStory(page, t);
      await page.close();
    });
  }
});

// A step whose lines lie below the screen is scrolled to its middle, with
// what led to it above: stepping on from the first step until the screen
// moves.
test('the terminal brings a step from below the screen to its middle', async () => {
  const page = await open('isolated', { hash: kTwelve });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  await page.waitForFunction(() => wbPage.drawn());
  // Where the screen's rows, as drawn, start among the buffer's lines, and
  // the rows marked, once those are drawn.
  const where = async (k) => {
    await page.waitForFunction((k) => document.querySelector('[data-counter="Krok"] strong')
      ?.textContent.startsWith(`${k + 1} z`), k);
    await page.waitForFunction(() => {
      const marked = document.getElementById('terminal').dataset.stepRows;
      const row = marked && wbPage.screen()[Number(marked.split('-')[0])].trimEnd();
      return row && [...document.querySelectorAll('#terminal .xterm-rows > div')]
        .some((div) => div.textContent.replace(/\u00a0/g, ' ').trimEnd() === row);
    });
    return page.evaluate(() => {
      const terminal = document.getElementById('terminal');
      const shown = [...terminal.querySelectorAll('.xterm-rows > div')]
        .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd());
      const lines = wbPage.screen().map((line) => line.trimEnd());
      let top = -1;
      for (let k = 0; k < lines.length && top < 0; ++k) {
        if (shown.every((row, i) => (lines[k + i] ?? '') === row)) top = k;
      }
      return { top, rows: shown.length, lines: lines.length,
               marked: terminal.dataset.stepRows.split('-').map(Number) };
    });
  };
  await page.focus('#picture svg.bars');
  await page.keyboard.press('Home');
  const home = await where(0);
  let moved = null;
  const steps = stepRecords(await page.evaluate(() => wbPage.steps)).length;
  for (let k = 1; k < steps && moved === null; ++k) {
    await page.keyboard.press('ArrowRight');
    const now = await where(k);
    if (now.top !== home.top) moved = now;
  }
  assert.ok(moved, 'the screen never moved');
  const { top, rows, marked: [first, last] } = moved;
  const above = first - top;
  const below = top + rows - 1 - last;
  assert.ok(above > 0 && below >= 0 && Math.abs(above - below) <= 1,
            `rows ${first}-${last} on a screen from ${top} of ${rows} rows`);
  await page.close();
});

test('on a phone too, where the terminal wraps lines at spaces', async (t) => {
  const phone = await launch(engine, { viewport: { width: 390, height: 844 },
                                       sharedMemory: withSharedMemory });
  try {
    const page = await phone.newPage();
    page.on('consoleError', (text) => consoleErrors.push(text));
    await page.goto(servers.isolated.url + '?test' + kTwelve);
    await checkStory(page, t);
    await page.close();
  } finally {
    await phone.close();
  }
});
nothingForeign();
