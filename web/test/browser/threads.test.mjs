// Threads and isolation: the sort on several threads where the page is
// isolated, one thread where it cannot be, and the threaded build's
// giving way to the one-thread build.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { stop } from '../../tools/browsers.mjs';
import {
  brokenSite, browser, giveFile, kFileFaults, kPrompt, nativeRun, nothingForeign, oneThreadSaid,
  open, pressAtPause, randomNumbers, result, servers, sharedMemory, test, typeKeys,
  waitForGreeting, withoutProgress,
} from './setup.mjs';

test('a file of 100,000 numbers sorts on more than one thread, served by web/serve.sh', async (t) => {
  const page = await open('isolated');
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
  const input = randomNumbers(100000);
  const expected = nativeRun(input);
  const run = await giveFile(page, input);
  assert.equal(run.out, expected.out);
  assert.equal(withoutProgress(run.err), expected.err);
  assert.equal(run.status, 0);
  const cpus = await page.evaluate(() => navigator.hardwareConcurrency);
  if (cpus < 2) {
    t.skip('the browser has one CPU');
  } else if (!await sharedMemory(page)) {
    await oneThreadSaid(page, run);
    t.skip(`${browser.version} has no SharedArrayBuffer, isolated or not: the page runs on one thread`);
  } else {
    // A thread is a worker: the program's own and at least one helper.
    assert.ok(run.workers >= 2, `${run.workers} thread(s)`);
  }
  await page.close();
});

// The seconds from the output that ends the first listing to the output
// that starts the second, by the worker's clock.
async function sortSeconds(page) {
  const { out, writes } = await page.evaluate(() => ({ out: wbPage.out, writes: wbPage.writes }));
  const listed = out.indexOf('\n', out.indexOf('Wprowadzone liczby\n') + 19);
  const sorted = out.indexOf('Wprowadzone liczby po posortowaniu');
  let end = 0;
  let from = null;
  for (const [time, size] of writes) {
    if (from === null && end + size > listed) from = time;
    if (end + size > sorted) return (time - from) / 1000;
    end += size;
  }
  throw new Error('no sorted listing');
}

test('without cross-origin isolation or a service worker it runs on one thread and says so', async (t) => {
  const page = await open('plain', { serviceWorkers: false });
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
  assert.match(await page.textContent('#status'), /jednym rdzeniu procesora/);
  // Large enough that one thread takes seconds over it on the fastest core
  // we know (about seven on a Zen 5), so that the progress line is due.
  const input = randomNumbers(250000);
  const expected = nativeRun(input);
  const run = await giveFile(page, input);
  assert.equal(run.out, expected.out);
  assert.equal(withoutProgress(run.err), expected.err);
  assert.equal(run.workers, 0);
  // The page shows how far it got, where the sort lasted long enough for
  // that to be due: the line shows from 0.3 s into a sort that looks like
  // taking a second, and one thread's sort goes at an even pace. A faster
  // core than any we know is no failure.
  const seconds = await sortSeconds(page);
  if (seconds >= 2) {
    assert.ok(run.progress.some((text) => /sortowanie \d+%/.test(text)),
              `${seconds.toFixed(1)} s: ${JSON.stringify(run.progress)}`);
  } else {
    t.skip(`the sort took ${seconds.toFixed(1)} s, too short for its progress line to be sure`);
  }
  await page.close();
});

test('a threaded build that cannot start gives way to one thread, which runs the dialogue and says why', async (t) => {
  for (const [name, change] of kFileFaults) {
    await t.test(name, async (t) => {
      const site = await brokenSite();
      change(path.join(site.copy, 'threads'));
      servers.broken = site.server;
      try {
        const page = await open('broken', { greeting: false, faulty: true });
        await waitForGreeting(page);
        if (!await sharedMemory(page)) {
          t.skip(`${browser.version} has no SharedArrayBuffer: the threaded build is never tried`);
        } else {
          assert.equal(await page.evaluate(() => wbPage.threads), false);
          assert.match(await page.textContent('#status'),
                       /^Wersja programu na wiele rdzeni nie uruchomiła się \(\S.*\): program liczy na jednym rdzeniu procesora/);
          await typeKeys(page, '5 3 8 0 8\n');
          await pressAtPause(page);
          const run = await result(page);
          assert.equal(run.out, nativeRun('5 3 8 0 8\n').out + kPrompt + '\n');
          assert.equal(run.workers, 0);
        }
        await page.close();
      } finally {
        site.server.child.kill();
        delete servers.broken;
        fs.rmSync(site.copy, { recursive: true, force: true });
      }
    });
  }
});

// A threaded run that aborts part way, as one out of memory does: the page
// says so, and Enter runs the same file again on one thread, as do the
// runs after it. The file's second piece is held back until the abort, so
// that the run is sure to be under way then: a file of more than a piece
// (blanks, which the entry skips) is dropped as an object of the test's own.
test('a threaded run that aborts part way offers the same numbers on one thread', async (t) => {
  const page = await open();
  if (!await sharedMemory(page)) {
    t.skip(`${browser.version} has no SharedArrayBuffer here: no threaded run to abort`);
    await page.close();
    return;
  }
  const input = '5 3 8' + ' '.repeat(1536 * 1024) + '0 8\n';
  const runs = await page.evaluate(() => wbPage.runs);
  await page.evaluate((text) => {
    const real = new Blob([text]);
    let release;
    const gate = new Promise((resolve) => { release = resolve; });
    window.heldBack = { asked: false, release };
    const file = {
      size: real.size,
      slice: (from, to) => ({
        async arrayBuffer() {
          if (from > 0) {
            window.heldBack.asked = true;
            await gate;
          }
          return real.slice(from, to).arrayBuffer();
        },
      }),
    };
    const drop = new Event('drop', { bubbles: true, cancelable: true });
    drop.dataTransfer = { files: [file] };
    document.getElementById('terminal').dispatchEvent(drop);
  }, input);
  // The program has read on into the first piece, and waits for the next.
  await page.waitForFunction((n) => wbPage.runs > n && window.heldBack.asked &&
                                    wbPage.out.includes('Podaj liczby'), runs);
  await page.evaluate(() => wbPage.abortRun('OOM'));
  // This run ends, or, wrongly, another starts in its place at once.
  await page.waitForFunction((n) => wbPage.runs > n + 1 || !wbPage.running, runs);
  assert.equal(await page.evaluate(() => wbPage.runs), runs + 1, 'started again unasked');
  const aborted = await result(page);
  assert.equal(aborted.status, 134);
  await page.waitForFunction(() => wbPage.screen().join('\n')
    .includes('uruchamia te same liczby na jednym rdzeniu procesora'));
  assert.equal(await page.evaluate(() => wbPage.threads), false);
  await page.evaluate(() => window.heldBack.release());
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => wbPage.runs > n + 1, runs);
  const again = await result(page);
  assert.equal(again.out, nativeRun(input).out);
  assert.equal(again.workers, 0);
  assert.match(await page.textContent('#status'),
               /^Wersja programu na wiele rdzeni przerwała pracę \(OOM\): program liczy na jednym rdzeniu procesora/);
  await page.close();
});

// A copy of the site whose page runs `script` before anything else, served
// cross-origin isolated: what a browser lacks, or claims, made by hand.
async function siteWith(script) {
  const site = await brokenSite();
  const index = path.join(site.copy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8')
    .replace('<meta charset="utf-8">', `<meta charset="utf-8">\n<script>${script}</script>`));
  return site;
}

// WebKitGTK's case in every engine: isolated, and no SharedArrayBuffer.
// The page answers on one thread and says why, and so do its later runs;
// where the program cannot run at all, it says what is missing and starts
// nothing.
test('isolated without SharedArrayBuffer it runs on one thread; without SIMD128 it says so', async (t) => {
  await t.test('no SharedArrayBuffer', async () => {
    const site = await siteWith('delete globalThis.SharedArrayBuffer;');
    servers.changed = site.server;
    try {
      const page = await open('changed');
      const said = /SharedArrayBuffer\): program liczy na jednym rdzeniu procesora/;
      assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
      assert.match(await page.textContent('#status'), said);
      assert.equal(await page.evaluate(() => wbPage.threads), false);
      const input = randomNumbers(3000);
      const run = await giveFile(page, input);
      assert.equal(run.out, nativeRun(input).out);
      assert.equal(run.workers, 0);
      await page.click('#again');
      await waitForGreeting(page);
      assert.match(await page.textContent('#status'), said);
      await page.close();
    } finally {
      await stop(site.server);
      delete servers.changed;
      fs.rmSync(site.copy, { recursive: true, force: true });
    }
  });
  await t.test('no SIMD128: nothing starts, and the page says what is missing', async () => {
    const site = await siteWith('WebAssembly.validate = () => false;');
    servers.changed = site.server;
    try {
      const page = await open('changed', { greeting: false, faulty: true });
      await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
      assert.match(await page.textContent('#status'),
                   /^Program nie może działać w tej przeglądarce: .*SIMD128/);
      assert.equal(await page.evaluate(() => wbPage.out), '');
      await page.close();
    } finally {
      await stop(site.server);
      delete servers.changed;
      fs.rmSync(site.copy, { recursive: true, force: true });
    }
  });
});

nothingForeign();
