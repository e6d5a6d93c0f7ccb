// Layout and accessibility: axe on the picture, and the page on a
// projector, a laptop and a phone.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { launch } from '../../tools/browsers.mjs';
import {
  axeFindsNothing, browser, consoleErrors, drawn, engine, nothingForeign, open, servers, test,
  withSharedMemory, words,
} from './setup.mjs';

test('axe finds no violation with the picture open on the search', async () => {
  const page = await open();
  await page.click('#examples button', { hasText: 'Powtórzenia' });
  await page.waitForFunction(() => wbPage.runs === 2 && !wbPage.running);
  await page.click('#picture [data-do="end"]');
  await page.click('#picture [data-do="back"]');
  assert.notEqual((await drawn(page)).range, null);
  await axeFindsNothing(page);
  await page.close();
});

// Every step of a run drawn in the page, the picture checked after each
// (its motion finished): the drawn words' boxes, the range's band among
// them, overlap nowhere; the step box's rows of columns stay whole lines;
// in the large mode, every label is at least 14 px high on the screen.
// Returns what was wrong, step by step.
function checkEveryStep(page, large) {
  return page.evaluate((large) => {
    const box = document.getElementById('picture');
    const faults = [];
    const button = (name) => box.querySelector(`[data-do="${name}"]`);
    const shown = (e) => !e.closest('.gone') && e.textContent !== '';
    button('start').click();
    for (let step = 1; ; ++step) {
      for (const animation of box.getAnimations({ subtree: true })) animation.finish();
      const marks = [...box.querySelectorAll('svg.bars text')].filter(shown)
        .concat([...box.querySelectorAll('svg.bars .range .band')].filter((e) => !e.closest('.gone')));
      const rects = marks.map((e) => e.getBoundingClientRect());
      for (let i = 0; i < rects.length; ++i) {
        for (let j = i + 1; j < rects.length; ++j) {
          const [a, b] = [rects[i], rects[j]];
          if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
              Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5) {
            faults.push(`step ${step}: "${marks[i].textContent}" over "${marks[j].textContent}"`);
          }
        }
      }
      for (const line of box.querySelectorAll('.console-lines .columns .line')) {
        if (line.getClientRects().length !== 1 ||
            line.getBoundingClientRect().height > 1.6 * parseFloat(getComputedStyle(line).fontSize)) {
          faults.push(`step ${step}: the row "${line.textContent}" is broken`);
        }
      }
      if (large) {
        for (const text of [...box.querySelectorAll('svg.bars text')].filter(shown)) {
          const m = text.getScreenCTM();  // upright labels too
          const px = parseFloat(getComputedStyle(text).fontSize) * Math.hypot(m.a, m.b);
          if (px < 14) faults.push(`step ${step}: "${text.textContent}" is ${px.toFixed(1)} px`);
        }
      }
      if (button('forward').disabled) break;
      button('forward').click();
    }
    return faults;
  }, large);
}

test('on a projector, a laptop and a phone: nothing drawn overlaps, the terminal fits or wraps at spaces, the large mode is legible', async (t) => {
  const crowded = [
    '#kroki=1&liczby=15,-3,42,7,9,-18,23,4,31,-7,12,28,1,19,-11,36,8,25,3,40&szukana=23',
    '#kroki=1&liczby=-5,-40,-3,-8,-2,-1&szukana=-3',
  ];
  // width, height, whether the terminal takes the program's 80 columns,
  // whether the picture comes first, whether the large mode is checked
  const sizes = [[1024, 768, true, false, true], [1280, 900, true, false, false],
                 [390, 844, false, true, false]];
  for (const [width, height, fits, pictureFirst, large] of sizes) {
    const sized = await launch(engine, { viewport: { width, height },
                                         sharedMemory: withSharedMemory });
    try {
      for (const hash of crowded) {
        await t.test(`${width}x${height} ${hash}`, async () => {
          const page = await sized.newPage();
          page.on('consoleError', (text) => consoleErrors.push(text));
          await page.goto(servers.isolated.url + '?test' + hash);
          await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
          await page.waitForFunction(() => wbPage.drawn());
          // A window may not go as narrow as a phone: say at what width it ran.
          const shown = await page.evaluate(() => innerWidth);
          if (shown !== width) t.diagnostic(`${browser.version}: ${width} px asked, ${shown} px shown`);
          const columns = await page.evaluate(() => wbPage.columns());
          if (fits) assert.ok(columns >= 80, `${columns} columns`);
          // Wrapped or not, the screen has the output's words whole.
          const { out, screen } = await page.evaluate(() => ({ out: wbPage.out,
                                                                screen: wbPage.screen() }));
          assert.deepEqual(words(screen.join('\n')).slice(0, words(out).length), words(out));
          const [pictureTop, terminalTop] = await page.evaluate(() =>
            ['picture', 'terminal'].map((id) => document.getElementById(id).getBoundingClientRect().top));
          assert.equal(pictureTop < terminalTop, pictureFirst);
          assert.deepEqual(await checkEveryStep(page, false), []);
          if (large) {
            await page.click('#picture [data-large]');
            assert.deepEqual(await checkEveryStep(page, true), []);
            // From the result back to the last call: the range drawn.
            await page.click('#picture [data-do="back"]');
            await axeFindsNothing(page);
          }
          await page.close();
        });
      }
    } finally {
      await sized.close();
    }
  }
});

nothingForeign();
