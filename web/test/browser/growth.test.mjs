// How the cost grows with n: the plot's runs of the program in the page,
// their points against the program's own records for the same tables,
// a failed run, the runs stopped, and the plot on a projector and a phone.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch } from '../../tools/browsers.mjs';
import { kSmallSizes, runInput } from '../../site/growth/points.js';
import {
  axeFindsNothing, brokenSite, consoleErrors, engine, giveFile, kFileFaults, nothingForeign, open,
  servers, stepRecords, test, withSharedMemory,
} from './setup.mjs';

// Runs the small sizes from the keyboard and waits for the plot to end.
async function measureSmall(page) {
  await page.waitForFunction(() => document.querySelector('#growth [data-measure="small"]'));
  await page.focus('#growth [data-measure="small"]');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('growth').dataset.state === 'done',
                             undefined, { timeout: 180000 });
}

// What the plot shows: its marks by series ([n, value, x, y]), its table's
// rows by n (the cells as numbers where they are), what it said.
function plotted(page) {
  return page.evaluate(() => {
    const box = document.getElementById('growth');
    const marks = {};
    for (const g of box.querySelectorAll('svg g.marks[data-series]')) {
      marks[g.dataset.series] = [...g.children].map((mark) => {
        const r = mark.getBoundingClientRect();
        return [Number(mark.dataset.n), Number(mark.dataset.value),
                r.left + r.width / 2, r.top + r.height / 2];
      });
    }
    const columns = [...box.querySelectorAll('thead th')].map((th) => th.textContent);
    const rows = {};
    for (const tr of box.querySelectorAll('tbody tr')) {
      const cells = [...tr.children].map((cell) => cell.textContent);
      const number = (text) => (/^[\d\s]+$/.test(text) ? Number(text.replace(/\s/g, '')) : text);
      rows[number(cells[0])] = Object.fromEntries(cells.map((cell, i) => [columns[i], number(cell)]));
    }
    return { marks, rows, said: box.querySelector('.growth-said').textContent,
             faults: [...box.querySelectorAll('.growth-faults li')].map((li) => li.textContent),
             curves: box.querySelectorAll('svg path.curve').length,
             buttons: [...box.querySelectorAll('[data-measure]')].map((b) => [b.dataset.measure, b.disabled]) };
  });
}

test('each point is the program\'s own count for its table, in the plot and in its table', async () => {
  const page = await open();
  await measureSmall(page);
  const shown = await plotted(page);
  // The keyboard's place kept through the runs.
  assert.equal(await page.evaluate(() => document.activeElement.dataset.measure), 'small');
  assert.deepEqual(shown.faults, []);
  assert.match(shown.said, new RegExp(`^Zmierzono ${kSmallSizes.length} z ${kSmallSizes.length} rozmiarów`));
  // The same tables given to the page's own run, with its steps: the
  // program's records for them.
  await page.check('#steps');
  for (const n of kSmallSizes) {
    const run = await giveFile(page, runInput(n));
    assert.equal(run.status, 0);
    const records = stepRecords(await page.evaluate(() => wbPage.steps));
    const sortEnd = records.find((r) => r.e === 'sortEnd');
    const result = records.find((r) => r.e === 'result');
    const at = (series) => shown.marks[series]?.find(([m]) => m === n)?.[1];
    assert.equal(sortEnd.n, n);
    assert.equal(at('comparisons'), sortEnd.comparisons, `n = ${n}`);
    assert.equal(at('exchanges'), sortEnd.exchanges, `n = ${n}`);
    assert.equal(at('probes'), result.probes, `n = ${n}`);
    // A linear search's checks where the program's record has them, else none.
    assert.equal(at('linearChecks'), result.linearChecks, `n = ${n}`);
    const row = shown.rows[n];
    assert.deepEqual([row['porównania'], row['zamiany'], row['sprawdzone środki']],
                     [sortEnd.comparisons, sortEnd.exchanges, result.probes], `n = ${n}`);
    assert.equal(row['n·(n − 1)'], n * (n - 1));
    assert.equal(row['[log₂ n] + 1'], Math.floor(Math.log2(n)) + 1);
  }
  // Every series left to right by n, and up the screen as its counts grow.
  for (const [series, marks] of Object.entries(shown.marks)) {
    for (let k = 1; k < marks.length; ++k) {
      const [[n0, v0, x0, y0], [n1, v1, x1, y1]] = [marks[k - 1], marks[k]];
      assert.ok(n1 > n0 && x1 > x0, `${series}: ${n0} and ${n1} across`);
      if (v1 > v0) assert.ok(y1 < y0, `${series}: ${v0} and ${v1} up`);
      if (v1 === v0) assert.ok(Math.abs(y1 - y0) < 0.5, `${series}: ${v0} level`);
    }
  }
  // The sort's time where the browser's clock could measure it.
  assert.ok((shown.marks.ns ?? []).every(([n, ns]) => kSmallSizes.includes(n) && ns > 0));
  await page.close();
});

test('runs that fail are said and left out, and the page goes on', async () => {
  const site = await brokenSite();
  const [, missing] = kFileFaults.find(([name]) => name === 'its .wasm is missing');
  for (const build of ['threads', 'single']) missing(path.join(site.copy, build));
  servers.broken = site.server;
  try {
    const page = await open('broken', { greeting: false, faulty: true });
    await page.waitForFunction(() => wbPage.runs >= 1 && !wbPage.running);
    await measureSmall(page);
    const shown = await plotted(page);
    assert.match(shown.said, new RegExp(`^Zmierzono 0 z ${kSmallSizes.length} rozmiarów. ` +
                                        `Nie udało się: ${kSmallSizes.length}.`));
    assert.equal(shown.faults.length, kSmallSizes.length);
    assert.match(shown.faults[0], /^n = 10: pomiar się nie udał \(\S.*\); wykres pokazuje pozostałe\.$/);
    assert.deepEqual(Object.values(shown.marks).flat(), []);
    // The curves beside stay, and the buttons are there to try again.
    assert.equal(shown.curves, 3);
    assert.deepEqual(shown.buttons, [['small', false], ['large', false], ['stop', true]]);
    await page.close();
  } finally {
    site.server.child.kill();
    delete servers.broken;
    fs.rmSync(site.copy, { recursive: true, force: true });
  }
});

// The large sizes, until the program shows the progress of a long sort
// beside the plot; stopped there. A machine that sorts every size sooner
// than the program shows its progress skips that, saying so.
test('the large sizes show the program\'s progress, and stop on request', async (t) => {
  const page = await open();
  await page.evaluate(() => {
    const line = document.querySelector('#growth .growth-progress');
    globalThis.progressSeen = [];
    new MutationObserver(() => progressSeen.push(line.textContent))
      .observe(line, { childList: true, characterData: true, subtree: true });
  });
  await page.click('#growth [data-measure="large"]');
  // The program's own line follows the plot's words for the run.
  const programsLine = /^Pomiar \d z 7: n = [\d\s]+: \S/;
  await page.waitForFunction((source) => progressSeen.some((text) => new RegExp(source).test(text)) ||
    document.getElementById('growth').dataset.state === 'done', programsLine.source,
  { timeout: 600000 });
  if (await page.evaluate(() => document.getElementById('growth').dataset.state === 'done')) {
    t.diagnostic('every size sorted before the program showed its progress: nothing to stop');
    await page.close();
    return;
  }
  await page.click('#growth [data-measure="stop"]');
  await page.waitForFunction(() => document.getElementById('growth').dataset.state === 'done');
  const shown = await plotted(page);
  assert.match(shown.said, /^Zmierzono \d z 7 rozmiarów\. Pomiary przerwano\./);
  assert.deepEqual(shown.faults, []);
  assert.equal(await page.textContent('#growth .growth-progress'), '');
  await page.close();
});

// The plot's labels on the screen: none under 12 px, none over another or
// out of its picture, and the page no wider than the window.
function checkLayout(page) {
  return page.evaluate(() => {
    const faults = [];
    if (document.documentElement.scrollWidth > innerWidth) {
      faults.push(`the page is ${document.documentElement.scrollWidth} px wide`);
    }
    for (const svg of document.querySelectorAll('#growth .growth-panel > svg')) {
      const box = svg.getBoundingClientRect();
      const texts = [...svg.querySelectorAll('text')];
      const rects = texts.map((t) => t.getBoundingClientRect());
      texts.forEach((t, i) => {
        const px = parseFloat(getComputedStyle(t).fontSize) * t.getScreenCTM().a;
        if (px < 12) faults.push(`"${t.textContent}" is ${px.toFixed(1)} px`);
        const r = rects[i];
        if (r.left < box.left - 0.5 || r.right > box.right + 0.5 ||
            r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5) {
          faults.push(`"${t.textContent}" out of its picture`);
        }
        for (let j = i + 1; j < rects.length; ++j) {
          const b = rects[j];
          if (Math.min(r.right, b.right) - Math.max(r.left, b.left) > 0.5 &&
              Math.min(r.bottom, b.bottom) - Math.max(r.top, b.top) > 0.5) {
            faults.push(`"${t.textContent}" over "${texts[j].textContent}"`);
          }
        }
      });
    }
    return faults;
  });
}

test('on a projector and a phone the plot fits, its labels legible; axe finds nothing', async (t) => {
  for (const [width, height] of [[1024, 768], [390, 844]]) {
    const sized = await launch(engine, { viewport: { width, height }, sharedMemory: withSharedMemory });
    try {
      await t.test(`${width}x${height}`, async () => {
        const page = await sized.newPage();
        page.on('consoleError', (text) => consoleErrors.push(text));
        await page.goto(servers.isolated.url + '?test');
        await measureSmall(page);
        const shown = await page.evaluate(() => innerWidth);
        if (shown !== width) t.diagnostic(`${width} px asked, ${shown} px shown`);
        assert.deepEqual(await checkLayout(page), []);
        // Along n: the decades from 10 on, every one or every few, evenly.
        const decades = ['10', '100', '1000', '10⁴', '10⁵', '10⁶'];
        const across = await page.evaluate(() => [...document.querySelectorAll('#growth .growth-panel > svg')]
          .map((svg) => [...svg.querySelectorAll('.labels text[text-anchor="middle"]')]
            .map((text) => text.textContent).filter((text) => !text.startsWith('n '))));
        for (const labels of across) {
          const at = labels.map((label) => decades.indexOf(label));
          const step = Math.max(1, at[1] - at[0]);
          assert.deepEqual(at, decades.map((_, k) => k).filter((k) => k % step === 0), labels.join(' '));
        }
        await axeFindsNothing(page);
        await page.close();
      });
    } finally {
      await sized.close();
    }
  }
});

nothingForeign();
