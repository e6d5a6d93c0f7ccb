// The page by the keyboard alone, its worksheets printed, and its link
// copied: where focus goes, the sheets' pages, the copied link's run.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import {
  browser, drawn, giveFile, kPrompt, nativeRun, open, pressAtPause, result, stepRecords, test, typeKeys,
} from './setup.mjs';

const focusIn = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return { body: e === document.body, picture: Boolean(e.closest('#picture')),
           terminal: Boolean(e.closest('#terminal')) };
});
const stepAt = async (page) => Number((await drawn(page)).step.split(' ')[0]);

test('focus stays on the picture after a button disables itself, an example, a worksheet closed', async (t) => {
  const page = await open();
  await page.click('#examples button', { hasText: 'Odwrócone' });
  // Before the run's steps have come, as after them.
  assert.deepEqual(await focusIn(page), { body: false, picture: true, terminal: false });
  await page.waitForFunction(() => wbPage.runs === 2 && !wbPage.running);
  const total = stepRecords(await page.evaluate(() => wbPage.steps)).length;
  await page.keyboard.press('ArrowRight');
  assert.equal(await stepAt(page), 2);
  // Each button, pressed with Enter, where it disables itself: the
  // picture's keys still work.
  for (const [name, from] of [['end', 1], ['search', 1], ['end', total - 1]]) {
    await t.test(`${name} from step ${from}`, async () => {
      await page.evaluate((k) => {
        document.querySelector('#picture [data-do="start"]').click();
        for (let i = 1; i < k; ++i) document.querySelector('#picture [data-do="forward"]').click();
      }, from);
      await page.focus(`#picture [data-do="${name}"]`);
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate((n) =>
        document.querySelector(`#picture [data-do="${n}"]`).disabled, name), true);
      assert.deepEqual(await focusIn(page), { body: false, picture: true, terminal: false });
      const at = await stepAt(page);
      await page.keyboard.press('ArrowLeft');
      assert.equal(await stepAt(page), at - 1);
      await page.keyboard.press('Home');
      assert.equal(await stepAt(page), 1);
    });
  }
  // A worksheet closed from its button: back to the button that opened it.
  await page.click('#picture [data-sheet="search"]');
  await page.focus('#picture .worksheet-actions button:last-child');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.sheet), 'search');
  // The terminal is one Tab stop: Tab from its input leaves it.
  await page.focus('#terminal textarea');
  await page.keyboard.press('Tab');
  assert.equal((await focusIn(page)).terminal, false);
  await page.close();
});

// A PDF's pages, its object streams inflated: Firefox packs its page
// objects into them.
function pageCount(pdf) {
  const text = [pdf.toString('latin1')];
  const streams = /\/FlateDecode[\s\S]*?stream\r?\n/g;
  for (let m; (m = streams.exec(text[0])) !== null;) {
    const end = text[0].indexOf('endstream', streams.lastIndex);
    try {
      text.push(zlib.inflateSync(pdf.subarray(streams.lastIndex, end)).toString('latin1'));
    } catch {
      // A stream with its end of line counted in: not a page's object.
    }
  }
  return text.join('\n').match(/\/Type\s*\/Page(?![a-zA-Z])/g)?.length ?? 0;
}

// The most numbers drawn, the int32 limits among them: the widest sheets.
const kWidest = [2147483647, -2147483648, 12, -5, 30, 8, 19, 3, -100000, 77, 1, 2, 64, -1,
                 1000000, 5, 9, 2147483646, -7, 40];

test('each worksheet prints on one A4 page and one Letter page, the positions above the table', async (t) => {
  if (!browser.capabilities.printToPdf) {
    t.skip(`${browser.version}: its driver cannot print to PDF`);
    return;
  }
  const page = await open();
  await page.check('#steps');
  await page.waitForFunction(() => wbPage.runs === 2);
  const input = kWidest.join(' ') + ' 0\n' + kWidest[4] + '\n';
  await giveFile(page, input);
  const sorted = [...kWidest].sort((a, b) => a - b);
  for (const sheet of ['sort', 'search']) {
    for (const paper of ['A4', 'Letter']) {
      await t.test(`${sheet} on ${paper}`, async () => {
        await page.click(`#picture [data-sheet="${sheet}"]`);
        assert.equal(pageCount(await page.pdf(paper)), 1);
      });
    }
  }
  // The search's table under its positions, 1 to n.
  const slots = await page.evaluate(() => [...document.querySelectorAll(
    '#picture .worksheet-slots tr')].map((tr) => [...tr.children].map((c) => c.textContent)));
  assert.deepEqual(slots, [['pozycja', ...kWidest.map((_, k) => String(k + 1))],
                           ['Tab', ...sorted.map(String)]]);
  await page.close();
});

// What the link is copied with: the clipboard as the page finds it.
const kClipboards = [
  ['granted', () => { Object.defineProperty(navigator, 'clipboard', { configurable: true, value: {
    writeText: async (text) => { window.copied = text; } } }); }],
  ['refused', () => { Object.defineProperty(navigator, 'clipboard', { configurable: true, value: {
    writeText: async () => { throw new DOMException('no', 'NotAllowedError'); } } }); }],
  ['missing', () => { Object.defineProperty(navigator, 'clipboard', { configurable: true,
                                                                      value: undefined }); }],
];

test('"Kopiuj link" copies a link that reopens the run, by hand where the clipboard is refused', async (t) => {
  const input = '5 -3 8 0\n8\n';
  for (const [name, clipboard] of kClipboards) {
    await t.test(name, async () => {
      const page = await open();
      assert.match(await page.textContent('#toolbar .share-words'), /pustą stronę/);
      await page.focus('#terminal textarea');
      await typeKeys(page, input);
      await page.waitForFunction(() => location.hash.includes('szukana'));
      await pressAtPause(page);
      await result(page);
      assert.match(await page.textContent('#toolbar .share-words'), /W linku: 3 liczby i szukana 8/);
      await page.evaluate(clipboard);
      await page.click('#toolbar .share button', { hasText: 'Kopiuj link' });
      let link;
      if (name === 'granted') {
        await page.waitForFunction(() => typeof window.copied === 'string');
        link = await page.evaluate(() => window.copied);
      } else {
        await page.waitForFunction(() => !document.querySelector('#toolbar .share input').hidden);
        // Selected whole, and focused, for Ctrl+C or a long press.
        link = await page.evaluate(() => {
          const field = document.querySelector('#toolbar .share input');
          const whole = document.activeElement === field && field.selectionStart === 0 &&
                        field.selectionEnd === field.value.length;
          return whole ? field.value : null;
        });
        assert.notEqual(link, null);
        // The clipboard granted later: copied, and the field for copying
        // by hand gone.
        await page.evaluate(kClipboards[0][1]);
        await page.click('#toolbar .share button', { hasText: 'Kopiuj link' });
        // The field and the words change together, once the copy is made.
        await page.waitForFunction(() => document.querySelector('#toolbar .share input').hidden ||
          !document.querySelector('#toolbar .share-said').textContent.startsWith('Przeglądarka'));
        assert.deepEqual(await page.evaluate(() => [
          window.copied, document.querySelector('#toolbar .share-said').textContent,
          document.querySelector('#toolbar .share input').hidden]), [link, 'Skopiowano link.', true]);
      }
      assert.equal(link, await page.url());
      await page.close();
      const again = await open('isolated', { hash: new URL(link).hash });
      await again.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1);
      assert.equal((await result(again)).out, nativeRun(input).out);
      await again.close();
    });
  }
});

test('the steps switched on during a run offer the same numbers again, with the steps', async (t) => {
  const cases = [
    // name, how the numbers come, then what is typed in the run again
    ['typed, part way', '5 3 8 0\n', '8\n'],
    ['a file', null, ''],
  ];
  for (const [name, typed, rest] of cases) {
    await t.test(name, async () => {
      const page = await open();
      if (typed) {
        await page.focus('#terminal textarea');
        await typeKeys(page, typed);
        await page.waitForFunction(() => wbPage.out.includes('Podaj liczbe do wyszukania'));
      } else {
        await giveFile(page, '5 3 8 0 8\n');
      }
      const runs = await page.evaluate(() => wbPage.runs);
      await page.check('#steps');
      assert.equal(await page.evaluate(() => wbPage.runs), runs);
      await page.click('#steps-again button');
      await page.waitForFunction((n) => wbPage.runs === n + 1, runs);
      if (typed) {
        await page.waitForFunction(() => wbPage.out.includes('Podaj liczbe do wyszukania'));
        await page.focus('#terminal textarea');
        await typeKeys(page, rest);
        await pressAtPause(page);
      }
      const run = await result(page);
      // Typed, the run waits for a key at its end, as in a console.
      assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
                   nativeRun('5 3 8 0 8\n').out + (typed ? kPrompt + '\n' : ''));
      assert.ok(stepRecords(await page.evaluate(() => wbPage.steps)).some((r) => r.e === 'result'));
      assert.equal(await page.evaluate(() => document.getElementById('steps-again').hidden), true);
      await page.close();
    });
  }
});
