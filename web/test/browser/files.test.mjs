// Files and errors: a program that cannot be loaded, and large files
// read in pieces as the program reads on.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  brokenSite, engine, kFileFaults, native, nativeRun, nothingForeign, open, pressAtPause,
  randomNumbers, result, servers, sharedMemory, test, typeKeys, waitForGreeting, withoutProgress,
} from './setup.mjs';

// A threaded build that cannot start gives way to the one-thread build
// (below): the program cannot be loaded when both are broken.
test('a program that cannot be loaded says why, and starts again once it can', async (t) => {
  for (const [name, change] of kFileFaults) {
    await t.test(name, async () => {
      const site = await brokenSite();
      for (const build of ['threads', 'single']) change(path.join(site.copy, build));
      servers.broken = site.server;
      try {
        const page = await open('broken', { greeting: false, faulty: true });
        // A run that gave way to one thread counts twice.
        await page.waitForFunction(() => wbPage.runs >= 1 && !wbPage.running);
        const screen = async () => (await page.evaluate(() => wbPage.screen())).join('\n');
        assert.match(await page.textContent('#status'), /^Błąd programu: \S/);
        assert.match(await screen(), /\[Błąd programu: \S/);
        assert.equal(await page.isEnabled('#again'), true);
        // Enter tries again, and fails again the same way.
        const runs = await page.evaluate(() => wbPage.runs);
        await page.keyboard.press('Enter');
        await page.waitForFunction((n) => wbPage.runs > n && !wbPage.running, runs);
        assert.match(await page.textContent('#status'), /^Błąd programu: \S/);
        // Once the file is back, the button starts the program.
        site.undo();
        await page.click('#again');
        await waitForGreeting(page);
        assert.doesNotMatch(await page.textContent('#status'), /Błąd/);
        await typeKeys(page, '5 3 8 0 8\n');
        await pressAtPause(page);
        assert.equal((await result(page)).status, 0);
        await page.close();
      } finally {
        site.server.child.kill();
        delete servers.broken;
        fs.rmSync(site.copy, { recursive: true, force: true });
      }
    });
  }
});

// The resident memory of this browser's processes (those this test
// process started), in bytes.
function browserMemory() {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const ours = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!ours.has(pid) && ours.has(parent)) {
        ours.add(pid);
        grew = true;
      }
    }
  }
  ours.delete(process.pid);
  let total = 0;
  for (const pid of ours) {
    try {
      const rss = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m);
      if (rss) total += Number(rss[1]) * 1024;
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

// Drops the file at `file` (a path) on the terminal, as a person would
// drag it there: the browser reads it from the disk, not from the test.
async function dropFromDisk(page, file) {
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'test-drop';
    input.hidden = true;
    document.body.append(input);
  });
  await page.setInputFiles('#test-drop', file);
  const runs = await page.evaluate(() => wbPage.runs);
  await page.evaluate(() => {
    const input = document.getElementById('test-drop');
    const files = new DataTransfer();
    files.items.add(input.files[0]);
    input.remove();
    document.getElementById('terminal').dispatchEvent(
      new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction((n) => wbPage.runs > n, runs);
}

// A file far larger than the memory a tab should take for it: a few
// numbers, then one binary token of hundreds of megabytes (no blanks in
// it), then the 0 and the number to find. The program reads all of it
// and reports the token once; the page must hand it over in pieces.
test('a file of several hundred megabytes dropped on the page is read in pieces, memory bounded', async (t) => {
  const size = 400 << 20;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-large-'));
  const file = path.join(work, 'duzy.bin');
  const block = Buffer.alloc(1 << 20);
  for (let i = 0; i < block.length; ++i) {
    let c = (i * 131 + 7) & 0xff;
    if (c === 0x20 || (c >= 0x09 && c <= 0x0d)) c = 0x80;  // no blanks
    block[i] = c;
  }
  const fd = fs.openSync(file, 'w');
  fs.writeSync(fd, '5 3 8 ');
  for (let written = 0; written < size; written += block.length) fs.writeSync(fd, block);
  fs.writeSync(fd, ' 0 8\n');
  fs.closeSync(fd);
  const input = fs.openSync(file, 'r');
  const reference = spawnSync(native, [], { stdio: [input, 'pipe', 'pipe'] });
  fs.closeSync(input);
  const expected = { out: reference.stdout.toString('latin1'),
                     err: reference.stderr.toString('latin1'), status: reference.status };
  try {
    for (const [name, which, serviceWorkers] of [['threads', 'isolated', true],
                                                 ['one thread', 'plain', false]]) {
      await t.test(name, async () => {
        const page = await open(which, { serviceWorkers });
        const before = browserMemory();
        let peak = before;
        const sampler = setInterval(() => { peak = Math.max(peak, browserMemory()); }, 100);
        try {
          await dropFromDisk(page, file);
          const run = await result(page);
          assert.equal(run.out, expected.out);
          assert.equal(withoutProgress(run.err), expected.err);
          assert.equal(run.status, expected.status);
        } finally {
          clearInterval(sampler);
        }
        peak = Math.max(peak, browserMemory());
        const grew = peak - before;
        t.diagnostic(`${name}: the browser's memory grew by ${(grew / 2 ** 20).toFixed(0)} MiB ` +
                     `at most, for a file of ${(size / 2 ** 20).toFixed(0)} MiB`);
        // What the page holds of the file and the program has not read: a
        // piece and the next one at most, whatever the file's size.
        const held = await page.evaluate(() => wbPage.mostHeld());
        t.diagnostic(`${name}: the page held ${held} bytes of it not yet read, at most`);
        assert.ok(held > 0 && held <= 2 << 20, `held ${held} bytes`);
        // Held whole, the file alone would take all of its size, twice
        // over (the page's copy and the program's); read in pieces, what
        // grows is the next run's own memory, and garbage not yet
        // collected. Chromium collects the pieces read as it goes; Firefox
        // and WebKitGTK collect them late (by 260 to 420 MiB here), which
        // says nothing of what the page keeps.
        if (engine === 'chromium') assert.ok(grew < size / 2, `grew by ${grew} bytes`);
        await page.close();
      });
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

// A program that stops reading for a while: it sorts a table of 100,000
// numbers before it reads the number to find, with far more of the file
// after that number than the page may hold. The program reads nothing
// while it sorts, so whatever the page reads of the file then it holds:
// a piece and the next at most, on threads and on one.
test('while the program sorts, the page holds at most two pieces of a dropped file unread', async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-ahead-'));
  const file = path.join(work, 'liczby.txt');
  const numbers = randomNumbers(100000);
  fs.writeFileSync(file, numbers);
  fs.appendFileSync(file, Buffer.alloc(64 << 20, '7\n'));
  // What follows the number to find is never read.
  const expected = nativeRun(numbers);
  try {
    for (const [name, which, serviceWorkers] of [['threads', 'isolated', true],
                                                 ['one thread', 'plain', false]]) {
      await t.test(name, async () => {
        const page = await open(which, { serviceWorkers });
        await dropFromDisk(page, file);
        const run = await result(page);
        assert.equal(run.out, expected.out);
        assert.equal(run.status, expected.status);
        if (which === 'plain') {
          assert.equal(run.workers, 0);
        } else if (await sharedMemory(page) &&
                   await page.evaluate(() => navigator.hardwareConcurrency) >= 2) {
          assert.ok(run.workers >= 2, `${run.workers} thread(s)`);
        }
        const held = await page.evaluate(() => wbPage.mostHeld());
        t.diagnostic(`${name}: the page held ${held} bytes not yet read, at most`);
        assert.ok(held > 0 && held <= 2 << 20, `held ${held} bytes`);
        await page.close();
      });
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

nothingForeign();
