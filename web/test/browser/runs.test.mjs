// A run as a user sees it end: a threaded run that fails after it has
// spoken, the link a run leaves (dropped files past what the page keeps of
// them, a second typed run), the status beside a refused address, and the
// program's messages around its progress line.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { stop } from '../../tools/browsers.mjs';
import {
  brokenSite, browser, giveFile, kFileFaults, nativeRun, nothingForeign, open, pressAtPause,
  randomNumbers, result, servers, sharedMemory, test, typeKeys, waitForGreeting, withoutProgress,
  words,
} from './setup.mjs';

// The terminal's text once all written to it is drawn.
async function screenText(page) {
  await page.waitForFunction(() => wbPage.drawn());
  return (await page.evaluate(() => wbPage.screen())).join('\n');
}
const kOneCoreWords = 'program liczy na jednym rdzeniu procesora: wolniej, ale z tym samym wynikiem.';

// What the status says the program sorts on, as the page that runs it
// has it: the threads it takes (one a CPU, 16 at most), or why one.
async function coresWords(page) {
  const { threads, cpus } = await page.evaluate(
    () => ({ threads: wbPage.threads, cpus: navigator.hardwareConcurrency || 1 }));
  if (!threads) return new RegExp('^\\S.*: ' + kOneCoreWords.replace(/[.()]/g, '\\$&') + '$');
  const cores = Math.min(cpus, 16);
  return cores > 1 ? `Program sortuje na ${cores} rdzeniach procesora naraz.`
                   : 'Program sortuje na jednym rdzeniu procesora.';
}

// Once the program has written something, a failure is the program's
// error, shown where the dialogue stands; only a threaded build that fails
// before writing anything gives way to one thread unseen (threads.test.mjs).
test('a threaded run that fails after it has written keeps its dialogue and says "Błąd programu"', async (t) => {
  const cases = [
    // name, how it fails, with what words, the exit status then
    ['aborted, as out of memory', 'abortRun', 'OOM', 134],
    ['its worker failing', 'failRun', 'worker padl', null],
  ];
  for (const [name, how, what, status] of cases) {
    await t.test(name, async (t) => {
      const page = await open();
      if (!await sharedMemory(page)) {
        t.skip(`${browser.version} has no SharedArrayBuffer here: no threaded run to fail`);
        await page.close();
        return;
      }
      assert.equal(await page.evaluate(() => wbPage.threads), true);
      await page.focus('#terminal textarea');
      await typeKeys(page, '5 3 8 ');
      await page.waitForFunction(() => wbPage.screen().join('\n').includes('5 3 8'));
      const runs = await page.evaluate(() => wbPage.runs);
      await page.evaluate(([hook, words]) => wbPage[hook](words), [how, what]);
      // Either this run ends, or another one has started in its place.
      await page.waitForFunction((n) => wbPage.runs > n || !wbPage.running, runs);
      assert.equal(await page.evaluate(() => wbPage.runs), runs, 'started again');
      assert.equal(await page.evaluate(() => wbPage.status), status);
      const screen = await screenText(page);
      assert.match(screen, /Podaj liczby do posortowania i wyszukania\n5 3 8/);
      // Read as words: the end's line wraps at the terminal's width.
      assert.ok(words(screen).join(' ').includes(`[Błąd programu: ${what}`), screen);
      assert.ok(words(screen).join(' ').endsWith(
        'Enter albo przycisk „Uruchom ponownie” uruchamia go znowu.]'), screen);
      assert.equal(await page.textContent('#status'), `Błąd programu: ${what}`);
      assert.equal(await page.isEnabled('#again'), true);
      await page.close();
    });
  }
});

// "5 3 8 0", blanks to `size` bytes, then the number sought: the program
// reads the whole file, the page keeps its first 65,536 bytes.
const padded = (size, sought) => '5 3 8 0' + ' '.repeat(size - 7 - sought.length) + sought;

test('a dropped file\'s link holds the number the program sought, or says why it holds none', async (t) => {
  const kept = /^Link nie obejmuje tego uruchomienia: strona zachowuje tylko początek danych \(65\s536 bajtów\), a szukana liczba jest dalej; otwiera pustą stronę\.$/;
  const more = /^Link nie obejmuje tego uruchomienia: ma ono więcej liczb, niż mieści link \(najwyżej 1000\); otwiera pustą stronę\.$/;
  const cases = [
    // name, the file, its link's fragment ('' for none), the link's words
    ['a small file', '5 3 8 0 12345\n', '#kroki=0&liczby=5,3,8&szukana=12345',
     /^W linku: 3 liczby i szukana 12345; /],
    ['65,536 bytes, all of it kept', padded(65536, '12'), '#kroki=0&liczby=5,3,8&szukana=12',
     /^W linku: 3 liczby i szukana 12; /],
    ['65,537 bytes, its last digit past what is kept', padded(65537, '123'), '', kept],
    ['65,539 bytes', padded(65539, '12345'), '', kept],
    ['1,001 numbers', '7 '.repeat(1001) + '0 7\n', '', more],
    // Its listing runs past the output the page keeps: said at its end.
    ['25,000 numbers, the answer past the output kept', '1 '.repeat(25000) + '0 1\n', '', more],
  ];
  for (const [name, input, hash, words] of cases) {
    await t.test(name, async () => {
      const page = await open();
      const run = await giveFile(page, input, true);
      assert.equal(run.out, nativeRun(input).out);
      // The run is over; its link is settled once the page has read the
      // file's start.
      await page.waitForFunction(() => wbPage.startRead());
      assert.equal(new URL(await page.url()).hash, hash);
      assert.match(await page.textContent('#toolbar .share-words'), words);
      await page.close();
    });
  }
});

test('a second typed run, started as a user does, gets a link of its own numbers', async (t) => {
  const cases = [
    // name, how the second run is started
    ['with Enter', (page) => page.keyboard.press('Enter')],
    ['with the button', (page) => page.click('#again')],
  ];
  for (const [name, startAgain] of cases) {
    await t.test(name, async () => {
      const page = await open();
      await page.focus('#terminal textarea');
      await typeKeys(page, '5 3 8 0\n8\n');
      await pressAtPause(page);
      await result(page);
      assert.equal(new URL(await page.url()).hash, '#kroki=0&liczby=5,3,8&szukana=8');
      await startAgain(page);
      await page.waitForFunction(() => wbPage.runs === 2);
      await waitForGreeting(page);
      // The first run's numbers are not the second's link.
      assert.equal(new URL(await page.url()).hash, '');
      await page.focus('#terminal textarea');
      await typeKeys(page, '9 -1 4 0\n4\n');
      await pressAtPause(page);
      const run = await result(page);
      assert.equal(run.out, nativeRun('9 -1 4 0\n4\n').out + 'Aby kontynuowac, nacisnij dowolny klawisz . . . \n');
      assert.equal(new URL(await page.url()).hash, '#kroki=0&liczby=9,-1,4&szukana=4');
      assert.match(await page.textContent('#toolbar .share-words'), /^W linku: 3 liczby i szukana 4; /);
      await page.close();
    });
  }
});

test('a refused address leaves the status saying what the program sorts on', async (t) => {
  const cases = [
    // the fragment, the words it is refused with
    ['#liczby=4,0,2&szukana=1', 'liczba 2 to 0, a 0 kończy liczby: nie może być jedną z nich'],
    ['#kroki=1&szukana=5', 'szukana bez liczb (liczby=...)'],
  ];
  // The page served isolated (threads where the browser has shared
  // memory), plain (one thread), or with its threaded build broken, which
  // gives way to one thread after the refusal was said.
  const pages = [
    ['isolated', async () => ({ which: 'isolated', done: () => {} })],
    ['plain', async () => ({ which: 'plain', serviceWorkers: false, done: () => {} })],
    ['the threaded build missing', async () => {
      const site = await brokenSite();
      kFileFaults[0][1](path.join(site.copy, 'threads'));
      servers.broken = site.server;
      return { which: 'broken', faulty: true, done: async () => {
        await stop(site.server);
        delete servers.broken;
        fs.rmSync(site.copy, { recursive: true, force: true });
      } };
    }],
  ];
  for (const [served, serve] of pages) {
    for (const [hash, refused] of cases) {
      await t.test(`${served}, ${hash}`, async (t) => {
        const { which, serviceWorkers = true, faulty = false, done } = await serve();
        try {
          const page = await open(which, { hash, serviceWorkers, faulty });
          await waitForGreeting(page);
          if (which === 'broken' && !await sharedMemory(page)) {
            t.skip(`${browser.version} has no SharedArrayBuffer: the threaded build is never tried`);
          } else {
            const status = await page.textContent('#status');
            const cores = await coresWords(page);
            const [said, beside] = status.split(' Adres strony pominięty: ');
            if (typeof cores === 'string') assert.equal(said, cores);
            else assert.match(said, cores);
            if (which === 'broken') assert.match(said, /^Wersja programu na wiele rdzeni nie uruchomiła się/);
            assert.equal(beside, refused + '.');
          }
          await page.close();
        } finally {
          await done();
        }
      });
    }
  }
});

// 250,000 numbers take one thread long enough for the progress line to
// stand: a word skipped before the sort, and the number sought skipped
// after it, are both said in the messages' box.
test('the program\'s messages before and after its progress line stay in their box', async (t) => {
  const numbers = randomNumbers(250000);
  const input = 'x1\n' + numbers.slice(0, numbers.lastIndexOf('\n0\n')) + '\n0 abc 5\n';
  const expected = nativeRun(input);
  const lines = expected.err.split('\n').filter(Boolean)
    .map((line) => line.replace(/^wyszukiwanie_binarne: /, ''));
  assert.deepEqual(lines.map((line) => line.split(':')[0]), ["pominieto 'x1'", "pominieto 'abc'"]);
  const page = await open('plain', { serviceWorkers: false });
  const run = await giveFile(page, input);
  assert.equal(run.out, expected.out);
  assert.equal(withoutProgress(run.err), expected.err);
  if (!run.progress.some((text) => /sortowanie \d+%/.test(text))) {
    t.diagnostic('the sort ended before its progress line was due');
  }
  assert.deepEqual(await page.evaluate(
    () => [...document.querySelectorAll('#messages li')].map((item) => item.textContent)), lines);
  await page.close();
});

nothingForeign();
