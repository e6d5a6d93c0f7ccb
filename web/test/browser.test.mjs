// The page in one browser engine against the native program: what the
// program writes in the page must be what it writes in a console. The
// engine (chromium, firefox or webkit; web/tools/browsers.mjs) is named
// on the command line or by WB_ENGINE, and names every test:
//   WB_NATIVE=build/wyszukiwanie_binarne node web/test/browser.test.mjs --engine firefox
//   WB_ENGINE=webkit node --test web/test/browser.test.mjs
// The site must be built (web/build.sh); web/test.sh does both.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { engineOption, launch, root, serve, stop } from '../tools/browsers.mjs';

const require = createRequire(import.meta.url);
const native = path.resolve(process.env.WB_NATIVE || 'build/wyszukiwanie_binarne');
const kPrompt = 'Aby kontynuowac, nacisnij dowolny klawisz . . . ';
const { engine } = engineOption(process.argv.slice(2));
const viewport = { width: 1280, height: 720 };
// Firefox's threaded runs hang now and then under its driver (doc/web.md,
// "Known faults"): until that is mended, its suite runs with shared memory
// off, on the page's one-thread path, as WebKitGTK's does, unless
// WB_FIREFOX_THREADS=1 asks for the threaded path.
const withSharedMemory = process.env.WB_FIREFOX_THREADS === '1' || engine !== 'firefox';

// Every test named by its engine, so that a failure says where it failed.
const test = (name, fn) => nodeTest(`[${engine}] ${name}`, fn);

let browser;
let withoutServiceWorkers;  // a second browser, launched when needed
const servers = {};
const consoleErrors = [];
const foreignRequests = [];

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

before(async () => {
  // Port 0: whatever port is free.
  servers.isolated = await serve(path.join(root, 'web/serve.sh'), ['0']);
  servers.plain = await serve('node', ['web/tools/serve.js', 'build-web/site', '0',
                                       '--no-isolation']);
  browser = await launch(engine, { viewport, sharedMemory: withSharedMemory });
  console.log(`# ${browser.version}`);
});

after(async () => {
  if (browser) await browser.close();
  if (withoutServiceWorkers) await withoutServiceWorkers.close();
  for (const server of Object.values(servers)) await stop(server);
});

// `hooks`: whether the page loads its test hooks (wbPage), which the
// tests below read; `greeting`: whether to wait for the program's first
// lines; `faulty`: the page is expected to report errors; `serviceWorkers`:
// whether the browser lets the page have its service worker; `hash`: the
// page's state in its address, as a shared link has it.
async function open(which = 'isolated', { hooks = true, greeting = hooks, faulty = false,
                                          serviceWorkers = true, hash = '' } = {}) {
  const origin = new URL(servers[which].url).origin;
  if (!serviceWorkers && !withoutServiceWorkers) {
    withoutServiceWorkers = await launch(engine, { serviceWorkers: false, viewport,
                                                     sharedMemory: withSharedMemory });
  }
  const page = await (serviceWorkers ? browser : withoutServiceWorkers).newPage();
  if (!faulty) page.on('consoleError', (text) => consoleErrors.push(text));
  page.on('request', (address) => {
    const url = new URL(address);
    if (url.protocol !== 'data:' && url.protocol !== 'blob:' &&
        url.origin !== origin) {
      foreignRequests.push(address);
    }
  });
  await page.goto(servers[which].url + (hooks ? '?test' : '') + hash);
  if (greeting && !hash) await waitForGreeting(page);
  return page;
}

// The hooks come with the page's module graph, which can still be loading
// when the page's load event has fired.
function waitForGreeting(page) {
  return page.waitForFunction(() => globalThis.wbPage &&
    wbPage.out.endsWith('Podaj liczby do posortowania i wyszukania\n'));
}

function nativeRun(input, args = []) {
  const run = spawnSync(native, args, { input: Buffer.from(input, 'latin1'),
                                        maxBuffer: 1 << 30 });
  return { out: run.stdout.toString('latin1'), err: run.stderr.toString('latin1'),
           status: run.status };
}

// The page's standard error without its progress lines, which a console
// shows only on a terminal and which leave nothing behind.
function withoutProgress(err) {
  return err.replace(/\r[^\r\n]*/g, '');
}

async function result(page) {
  await page.waitForFunction(() => !wbPage.running, undefined, { timeout: 180000 });
  return page.evaluate(() => ({ out: wbPage.out, err: wbPage.err,
                                status: wbPage.status, workers: wbPage.workers,
                                progress: wbPage.progress }));
}

// Types text key by key: a line end is the Enter key.
async function typeKeys(page, text) {
  for (const c of text) {
    if (c === '\n') await page.keyboard.press('Enter');
    else if (c === '\x04') await page.keyboard.press('Control+D');
    else if (c === '\b') await page.keyboard.press('Backspace');
    else await page.keyboard.type(c);
  }
}

async function pressAtPause(page) {
  await page.waitForFunction(() => wbPage.pausing());
  await page.keyboard.press('q');
}

// The dialogue of a file given to the page, chosen with the button or
// dropped on the terminal, against `program < file`.
async function giveFile(page, input, dropped = false) {
  const runs = await page.evaluate(() => wbPage.runs);
  if (dropped) {
    await page.evaluate((bytes) => {
      const files = new DataTransfer();
      files.items.add(new File([Uint8Array.from(bytes)], 'liczby.txt'));
      document.getElementById('terminal').dispatchEvent(
        new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, [...Buffer.from(input, 'latin1')]);
  } else {
    await page.setInputFiles('#file', { name: 'liczby.txt', mimeType: 'text/plain',
                                        buffer: Buffer.from(input, 'latin1') });
  }
  await page.waitForFunction((n) => wbPage.runs > n, runs);
  return result(page);
}

function readmeExample() {
  const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const block = readme.match(/```\n\$ \.\/run\.sh\n([\s\S]*?)```/)[1];
  return block.replace(/\n$/, '').split('\n');
}

// Types the README's example at the page's prompts, as a person reads and
// answers them, and checks the output against the native program's.
async function typeReadmeExample(page) {
  const lines = readmeExample();
  // The typed lines follow the two prompts.
  const numbers = lines[lines.indexOf('Podaj liczby do posortowania i wyszukania') + 1];
  const sought = lines[lines.indexOf('Podaj liczbe do wyszukania:') + 1];
  await typeKeys(page, numbers + '\n');
  // A person reads the question before answering it.
  await page.waitForFunction(() => wbPage.out.endsWith('Podaj liczbe do wyszukania:\n'));
  await typeKeys(page, sought + '\n');
  await pressAtPause(page);
  const run = await result(page);
  const expected = nativeRun(numbers + '\n' + sought + '\n');
  assert.equal(run.out, expected.out + kPrompt + '\n');
  assert.equal(run.status, expected.status);
  return lines;
}

test("the README's example, typed key by key, looks as in the README", async () => {
  const page = await open();
  const lines = await typeReadmeExample(page);
  // The listings' last blanks do not show on a terminal.
  const screen = await page.evaluate(() => wbPage.screen());
  assert.deepEqual(screen.slice(0, lines.length).map((line) => line.trimEnd()), lines);
  await page.close();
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

// A small generator, seeded, so that a failure repeats.
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state;
  };
  return { below: (n) => next() % n, pick: (list) => list[next() % list.length] };
}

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

test('the steps switch runs the program with --kroki', async () => {
  const page = await open();
  await page.check('#steps');
  const input = '5 3 8 0 8\n';
  const run = await giveFile(page, input);
  const plain = nativeRun(input);
  const steps = run.out.split('\n').filter((line) => line.startsWith('| '));
  assert.ok(steps.some((line) => line.includes('zamian')), run.out);
  assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
               plain.out);
  // The steps but the sort's time, what it measures and the kernel that
  // sorted (a processor's own in a console, WebAssembly's here; a browser's
  // clock may be too coarse for it, and then that is all it says), as the
  // native program shows them.
  const noTime = (lines) => lines.filter((line) =>
    !/^\| (czas sortowania|na jedno porownanie|\(przy tak malym n|mierzone jest|\(wektory procesora)/
      .test(line));
  const native = nativeRun(input, ['--kroki']).out.split('\n')
    .filter((line) => line.startsWith('| '));
  assert.deepEqual(noTime(steps), noTime(native));
  assert.equal(run.status, 0);
  await page.close();
});

// Whether the page can have threads: shared memory, as the page itself
// finds out.
function sharedMemory(page) {
  return page.evaluate(() => typeof SharedArrayBuffer === 'function' && self.crossOriginIsolated);
}

// Where it cannot, the page ran on one thread and said so.
async function oneThreadSaid(page, run) {
  assert.equal(run.workers, 0);
  assert.match(await page.textContent('#status'), /jednym wątku/);
}

// `count` random numbers from all over the int32 range, then the 0 and one of
// them to find.
function randomNumbers(count) {
  const r = generator(7);
  const values = [];
  for (let i = 0; i < count; ++i) values.push((r.below(2000000001) - 1000000000) || 1);
  return values.join('\n') + '\n0\n' + values[4242] + '\n';
}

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
  assert.match(await page.textContent('#status'), /jednym wątku/);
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
  const loaded = await page.evaluate(
    () => performance.getEntriesByType('resource').map((entry) => entry.name));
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

// The step records the program sent in the page's last run.
function stepRecords(text) {
  return text.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
}

// What the picture shows now, read from its elements: the values by slot,
// the slots each mark is on, the shaded range, the call rows, the words.
function drawn(page) {
  return page.evaluate(() => {
    const box = document.getElementById('picture');
    const bars = [...box.querySelectorAll('svg.bars .bar')]
      .sort((a, b) => a.dataset.slot - b.dataset.slot);
    const slots = (mark) => bars.filter((bar) => bar.classList.contains(mark))
      .map((bar) => Number(bar.dataset.slot));
    const svg = box.querySelector('svg.bars');
    return {
      step: box.querySelector('[data-counter="Krok"] strong')?.textContent ?? null,
      values: bars.map((bar) => Number(bar.dataset.value)),
      compared: slots('compared'),
      sorted: slots('sorted'),
      middle: slots('middle'),
      found: slots('found'),
      equal: slots('equal'),
      range: svg.dataset.lower ? [Number(svg.dataset.lower), Number(svg.dataset.upper)] : null,
      calls: [...box.querySelectorAll('.call-rows li')].map(
        (row) => [Number(row.dataset.depth), Number(row.dataset.lower), Number(row.dataset.upper)]),
      said: box.querySelector('[aria-live="polite"] [aria-hidden="true"]')?.textContent ?? '',
      // The step's lines quoted as the console shows them, in its font.
      quote: [...box.querySelectorAll('figcaption .console-lines .line')]
        .map((line) => line.textContent).join('\n'),
      quoteFont: getComputedStyle(box.querySelector('figcaption .console-lines')).fontFamily,
    };
  });
}

const slotsFrom = (first, last) =>
  Array.from({ length: Math.max(0, last - first + 1) }, (_, k) => first + k);

// The picture after each record, against the record itself: the pair it
// names marked, holding the values it names, exchanged as it says; the
// sorted tail from the pass's end; the search's range and middle. The
// values drawn after the sort are the native program's sorted listing.
function checkDrawn(now, before, record, k, records, ctx) {
  assert.equal(now.step, `${k + 1} z ${records.length}`);
  assert.equal(now.quote, record.text);
  assert.match(now.quoteFont, /monospace/);
  assert.equal(now.said, record.text);
  const n = ctx.n;
  if (record.e === 'sort') {
    assert.deepEqual(now.values, record.values);
  } else if (record.e === 'compare') {
    const i = record.i;
    assert.deepEqual(before.values.slice(i - 1, i + 1), [record.left, record.right]);
    assert.deepEqual(now.values.slice(i - 1, i + 1),
                     record.exchanged ? [record.right, record.left] : [record.left, record.right]);
    const rest = (values) => values.filter((_, slot) => slot !== i - 1 && slot !== i);
    assert.deepEqual(rest(now.values), rest(before.values));
  } else if (record.e === 'passEnd') {
    ctx.sortedFrom = record.sortedFrom;
  } else if (record.e === 'sortEnd') {
    ctx.sortedFrom = 1;
    assert.deepEqual(now.values, ctx.sorted);
  } else if (record.e === 'call') {
    ctx.calls.push([record.depth, record.lower, record.upper]);
  }
  if (record.e !== 'compare') assert.deepEqual(now.values, before ? before.values : now.values);
  assert.deepEqual(now.compared, record.e === 'compare' ? [record.i, record.i + 1] : []);
  const searching = ctx.calls.length > 0;
  assert.deepEqual(now.sorted, searching ? slotsFrom(1, n)
                                         : ctx.sortedFrom ? slotsFrom(ctx.sortedFrom, n) : []);
  assert.deepEqual(now.calls, ctx.calls);
  const probe = record.e === 'call' && !record.empty;
  assert.deepEqual(now.range, probe ? [record.lower, record.upper] : null);
  assert.deepEqual(now.middle, probe ? [record.middle] : []);
  if (probe) assert.equal(now.values[record.middle - 1], record.value);
  const found = record.e === 'result' && record.position > 0;
  assert.deepEqual(now.found, found ? [record.position] : []);
  assert.deepEqual(now.equal, found ? slotsFrom(record.equalFrom, record.equalTo) : []);
}

function sortedListing(out) {
  const lines = out.split('\n');
  const at = lines.indexOf('Wprowadzone liczby po posortowaniu');
  return lines[at + 1].split(/[,\s]+/).filter(Boolean).map(Number);
}

// Small tables, duplicates and the int32 limits among them, and a number
// to find that is there or not.
function randomSmallTable(r, n) {
  const values = [];
  for (let i = 0; i < n; ++i) {
    const pick = r.below(10);
    values.push(pick === 0 ? 2147483647 : pick === 1 ? -2147483648 : (r.below(19) - 9) || 4);
  }
  const sought = n > 0 && r.below(2) === 0 ? r.pick(values) : r.below(21) - 10;
  return values.join(' ') + ' 0\n' + sought + '\n';
}

test('the picture draws each of the program\'s steps, and a step back shows the same', async (t) => {
  const page = await open();
  await page.check('#steps');
  const r = generator(25);
  for (const n of [0, 1, 2 + r.below(6), 8 + r.below(8), 20]) {
    const input = randomSmallTable(r, n);
    await t.test(`${n} numbers: ${JSON.stringify(input)}`, async () => {
      const run = await giveFile(page, input);
      const records = stepRecords(await page.evaluate(() => wbPage.steps));
      const ctx = { n, sortedFrom: 0, calls: [], sorted: sortedListing(nativeRun(input).out) };
      assert.equal(run.status, 0);
      assert.equal(records[0].e, 'sort');
      assert.equal(records[records.length - 1].e, 'result');
      await page.focus('#picture svg.bars');
      await page.keyboard.press('Home');
      const states = [];
      for (let k = 0; k < records.length; ++k) {
        if (k > 0) await page.keyboard.press('ArrowRight');
        const now = await drawn(page);
        checkDrawn(now, states[k - 1], records[k], k, records, ctx);
        states.push(now);
      }
      for (let k = records.length - 2; k >= 0; --k) {
        await page.keyboard.press('ArrowLeft');
        assert.deepEqual(await drawn(page), states[k], `back to step ${k + 1}`);
      }
    });
  }
  await page.close();
});

// A copy of the site with one of its files missing or damaged, served
// cross-origin isolated.
async function brokenSite(change) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-broken-'));
  fs.cpSync(path.join(root, 'build-web/site'), copy, { recursive: true });
  const server = await serve('node', ['web/tools/serve.js', copy, '0']);
  return { copy, server, undo: () => fs.cpSync(path.join(root, 'build-web/site'), copy,
                                               { recursive: true }) };
}

// The faults a build's files can have, each made in a build's folder.
const kFileFaults = [
  ['its .wasm is missing', (build) => fs.rmSync(path.join(build, 'wyszukiwanie_binarne.wasm'))],
  ['its .wasm is damaged', (build) => fs.writeFileSync(
    path.join(build, 'wyszukiwanie_binarne.wasm'), Buffer.from('\0asm\x01\0\0\0garbage'))],
  ['its script is missing', (build) => fs.rmSync(path.join(build, 'wyszukiwanie_binarne.js'))],
];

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
                       /^Program z wątkami nie uruchomił się \(\S.*\): program działa na jednym wątku/);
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
  const aborted = await result(page);
  assert.equal(aborted.status, 134);
  await page.waitForFunction(() => wbPage.screen().join('\n')
    .includes('uruchamia te same liczby na jednym wątku'));
  assert.equal(await page.evaluate(() => wbPage.threads), false);
  await page.evaluate(() => window.heldBack.release());
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => wbPage.runs > n + 1, runs);
  const again = await result(page);
  assert.equal(again.out, nativeRun(input).out);
  assert.equal(again.workers, 0);
  assert.match(await page.textContent('#status'),
               /^Program z wątkami przerwał pracę \(OOM\): program działa na jednym wątku/);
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
      const said = /SharedArrayBuffer\): program działa na jednym wątku/;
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

// A teacher's copy on a USB stick or in an e-mail: the page of one file,
// opened from disk, runs the dialogue on one thread and asks nothing of
// any network; the site's own page, opened from disk, says what to do.
test('the page of one file runs from disk, exactly and with no request; the site from disk says what to do', async (t) => {
  await t.test('the page of one file', async () => {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', (address) => {
      if (!/^(data|blob):/.test(address)) requests.push(address);
    });
    page.on('consoleError', (text) => consoleErrors.push(text));
    const file = pathToFileURL(path.join(root, 'build-web/wyszukiwanie_binarne.html')).href;
    await page.goto(file + '?test');
    await waitForGreeting(page);
    assert.match(await page.textContent('#status'), /program na jeden wątek: program działa na jednym wątku/);
    await typeReadmeExample(page);
    // The steps drawn from a file given to it, as on the site.
    await page.check('#steps');
    const input = '5 3 8 1 0 8\n';
    const steps = await giveFile(page, input);
    assert.equal(steps.out.split('\n').filter((l) => !l.startsWith('| ')).join('\n'),
                 nativeRun(input).out);
    assert.ok(await page.evaluate(() => wbPage.steps.includes('"e":"result"')));
    // Only the file itself, which some engines list as its own request.
    assert.deepEqual(requests.filter((address) => !address.startsWith(file)), []);
    assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => entry.name).filter((name) => !/^(data|blob):/.test(name))), []);
    await page.close();
  });
  // Beside the site on an isolating host, as the site's copy of it is: it
  // has only its one-thread build, so it must not take threads there.
  await t.test('the page of one file served cross-origin isolated', async () => {
    // Nor does it ask for the site's service worker, which its own policy
    // would refuse, with an error on the console.
    const page = await browser.newPage();
    page.on('consoleError', (text) => consoleErrors.push(text));
    await page.goto(servers.isolated.url + 'wyszukiwanie_binarne.html?test');
    await waitForGreeting(page);
    const input = Array.from({ length: 200 }, (_, i) => (i * 7919) % 1000 - 500 || 1)
      .join('\n') + '\n0\n3\n';
    const run = await giveFile(page, input);
    assert.equal(run.out, nativeRun(input).out);
    assert.equal(await page.evaluate(() => wbPage.workers), 0);
    await page.close();
  });
  await t.test("the site's index.html from disk", async () => {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.join(root, 'build-web/site/index.html')).href);
    await page.waitForFunction(() => !document.getElementById('from-disk').hidden);
    const said = await page.textContent('#from-disk');
    assert.match(said, /otwarta z dysku/);
    assert.match(said, /python3 -m http\.server/);
    assert.equal(await page.getAttribute('#from-disk a', 'href'), 'wyszukiwanie_binarne.html');
    await page.close();
  });
});

// Installed as an app: the manifest names the page, its icons are there
// in the sizes it says, and the browser finds nothing that stops it
// installing (Chromium's own check, where the engine has it).
test('the manifest and its icons make the page installable', async (t) => {
  const page = await open();
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const response = await fetch(link.href);
    const data = await response.json();
    const base = new URL(link.href);
    const icons = [];
    for (const icon of data.icons) {
      const got = await fetch(new URL(icon.src, base));
      const bytes = new Uint8Array(await got.arrayBuffer());
      // A PNG's width and height stand at bytes 16 to 23.
      const view = new DataView(bytes.buffer);
      icons.push({ ...icon, status: got.status, served: got.headers.get('Content-Type'),
                   width: icon.type === 'image/png' ? view.getUint32(16) : null,
                   height: icon.type === 'image/png' ? view.getUint32(20) : null });
    }
    return { data, icons, startUrl: new URL(data.start_url, base).href,
             scope: new URL(data.scope, base).href, page: location.href };
  });
  const { data, icons } = manifest;
  assert.equal(data.lang, 'pl');
  assert.ok(data.name && data.short_name.length <= 12, data.short_name);
  assert.equal(data.display, 'standalone');
  assert.equal(manifest.startUrl, manifest.scope);
  assert.ok(manifest.page.startsWith(manifest.scope));
  for (const icon of icons) {
    assert.equal(icon.status, 200, icon.src);
    assert.equal(icon.served.split(';')[0], icon.type, icon.src);
    if (icon.type === 'image/png') assert.equal(`${icon.width}x${icon.height}`, icon.sizes);
  }
  const sizes = icons.filter((icon) => icon.type === 'image/png').map((icon) => icon.sizes);
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512'), sizes.join());
  assert.ok(icons.some((icon) => icon.purpose === 'maskable'));
  // Chromium's own verdict, asked over its protocol; the other engines have
  // none to ask.
  if (engine === 'chromium') {
    const cdp = await page.page.context().newCDPSession(page.page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } else {
    t.diagnostic(`${engine}: no installability check to ask`);
  }
  await page.close();
});

test('the steps switch restarts a run that has had no input, and no other', async () => {
  const page = await open();
  await page.check('#steps');
  await page.waitForFunction(() => wbPage.runs === 2);
  await waitForGreeting(page);
  await page.focus('#terminal textarea');
  await typeKeys(page, '5 3 8 0 8\n');
  await page.waitForFunction(() => wbPage.steps.includes('"e":"result"'));
  await page.waitForFunction(() => document.querySelector('#picture [data-counter="Krok"]'));
  // With numbers typed, the switch waits for the next run.
  await page.uncheck('#steps');
  assert.equal(await page.evaluate(() => wbPage.runs), 2);
  assert.match(await page.textContent('#picture .picture-note'), /następnego uruchomienia/);
  // The link is the run's own numbers, with the switch as it now stands.
  assert.equal(new URL(await page.url()).hash, '#kroki=0&liczby=5,3,8&szukana=8');
  await page.close();
});

// A teacher's link, and what a link may not carry.
test('a shared address opens its example, and an address that is not numbers is refused', async (t) => {
  const cases = [
    { hash: '#kroki=1&liczby=7,7,7&szukana=7', numbers: [7, 7, 7], steps: true },
    { hash: '#kroki=1&liczby=3,-1,2&szukana=9', numbers: [3, -1, 2], steps: true },
    { hash: '#kroki=0&liczby=5,-2,9&szukana=9', numbers: [5, -2, 9], steps: false },
    // Each refused for its fault, named.
    { hash: '#kroki=1&liczby=1,alert(1)&szukana=7', fault: /liczba 2: „alert\(1\)” nie jest liczbą całkowitą/ },
    { hash: '#liczby=' + '1,'.repeat(1000) + '1&szukana=1', fault: /1001 liczb, a link mieści najwyżej 1000 liczb/ },
    { hash: '#kroki=1&liczby=1,99999999999&szukana=1', fault: /poza zakresem od -2147483648 do 2147483647/ },
    { hash: '#liczby=4,0,2&szukana=1', fault: /liczba 2 to 0, a 0 kończy liczby/ },
    { hash: '#kroki=1&liczby=4,2', fault: /brak szukanej liczby/ },
  ];
  for (const c of cases) {
    await t.test(c.hash.slice(0, 50), async () => {
      const page = await open('isolated', { hash: c.hash });
      await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1);
      if (c.fault) {
        await waitForGreeting(page);
        assert.equal(await page.getAttribute('#status', 'role'), 'status');
        assert.match(await page.textContent('#status'), /Adres strony pominięty: /);
        assert.match(await page.textContent('#status'), c.fault);
        assert.equal(await page.evaluate(() => wbPage.running), true);
      } else {
        const run = await result(page);
        const expected = nativeRun(c.numbers.join(' ') + ' 0\n' + c.hash.match(/szukana=(-?\d+)/)[1] + '\n');
        assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
                     expected.out);
        assert.equal(await page.isChecked('#steps'), c.steps);
        assert.equal(new URL(await page.url()).hash, c.hash);
        if (!c.steps) {
          assert.equal(await page.evaluate(() => wbPage.steps), '');
          await page.close();
          return;
        }
        await page.click('#picture [data-do="end"]');
        const now = await drawn(page);
        assert.deepEqual(now.values, sortedListing(run.out));
        if (c.numbers.join() === '7,7,7') {
          // Why the answer is 2: the first middle holds the 7.
          assert.deepEqual(now.found, [2]);
          assert.deepEqual(now.equal, [1, 2, 3]);
          assert.match(await page.textContent('#picture figcaption'), /zwraca 2; ta liczba stoi na pozycjach 1\.\.3/);
        }
      }
      await page.close();
    });
  }
});

// A run's own table, typed or dropped, goes into the address once the
// program has answered, and the link opens the same table; the page that
// made the run, reloaded, starts at the terminal again.
test("a typed or dropped run's link reopens the same table, and a reload the terminal", async (t) => {
  const cases = [
    // name, how it is given, its input, what the link carries
    ['typed, with a word skipped', 'typed', '5 -3 abc 2147483647\n0\n-3\n',
     '#kroki=0&liczby=5,-3,2147483647&szukana=-3'],
    ['dropped, with the steps', 'dropped', '-2147483648\t8 8\r\n0 x 4\n', '#kroki=1&liczby=-2147483648,8,8&szukana=4'],
  ];
  for (const [name, how, input, hash] of cases) {
    await t.test(name, async () => {
      const page = await open();
      if (hash.includes('kroki=1')) {
        await page.check('#steps');
        await page.waitForFunction(() => wbPage.runs === 2);
        await waitForGreeting(page);
      }
      if (how === 'typed') {
        await page.focus('#terminal textarea');
        await typeKeys(page, input);
        await page.waitForFunction(() => location.hash.includes('szukana'));
        await pressAtPause(page);
        await result(page);
      } else {
        await giveFile(page, input, true);
        await page.waitForFunction(() => location.hash.includes('szukana'));
      }
      assert.equal(new URL(await page.url()).hash, hash);
      const link = await open('isolated', { hash });
      await link.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1);
      const run = await result(link);
      const [, numbers, sought] = hash.match(/liczby=([^&]*)&szukana=(.*)/);
      assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
                   nativeRun(numbers.replace(/,/g, ' ') + ' 0\n' + sought + '\n').out);
      assert.equal(await link.isChecked('#steps'), hash.includes('kroki=1'));
      await link.close();
      // Replayed, the run would take the input and leave typed keys unechoed.
      await page.reload();
      await waitForGreeting(page);
      assert.equal(await page.evaluate(() => wbPage.runs), 1);
      assert.equal(await page.isChecked('#steps'), hash.includes('kroki=1'));
      assert.equal(new URL(await page.url()).hash, hash.includes('kroki=1') ? '#kroki=1' : '');
      await typeKeys(page, '4');
      await page.waitForFunction(() => wbPage.screen().includes('4'));
      await page.close();
    });
  }
});

// What the program says of its input stays beside the terminal after the
// run, when a large listing has scrolled it out of the terminal's history.
test('the program\'s messages on its input stay in a status after the run', async (t) => {
  const junk = Array.from({ length: 13 }, (_, k) => `j${k + 1}`).join(' ');
  const cases = [
    // name, the file dropped, what the status says, what it does not
    ["a file starting with 'abc', its listing longer than the terminal's history",
     'abc\n' + randomNumbers(20000), ["pominieto 'abc': to nie jest liczba calkowita"], []],
    ['13 words skipped: 10, then the count and the last', junk + ' 5 0 5\n',
     ["pominieto 'j10'", 'i 2 dalsze komunikaty; ostatni: pominieto \'j13\''], ["'j11'"]],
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

// A host that sends no headers of its own, as most free ones: Python's.
// The page's service worker isolates it after one reload and keeps its
// files; with the server gone, the page runs from the cache as it ran
// online, on as many threads, and takes typed keys; a new build takes the
// old one's place.
test('on a plain static host the page isolates itself, then works offline, and takes a new build', async (t) => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-static-'));
  fs.cpSync(path.join(root, 'build-web/site'), copy, { recursive: true });
  const python = (port) => serve('python3', ['-u', '-m', 'http.server', String(port),
                                             '--bind', '127.0.0.1', '--directory', copy],
                                 { quiet: true });
  servers.static = await python(0);
  const port = new URL(servers.static.url).port;
  let page;
  const reload = async () => {
    await page.reload();
    await waitForGreeting(page);
  };
  // Typed key by key, as a person types: the line shows as it is typed,
  // and the program answers it.
  const dialogue = async () => {
    await typeKeys(page, '5 3 8 0 8');
    await page.waitForFunction(() => wbPage.screen().includes('5 3 8 0 8'));
    await typeKeys(page, '\n');
    await pressAtPause(page);
    const run = await result(page);
    const expected = nativeRun('5 3 8 0 8\n');
    assert.equal(run.out, expected.out + kPrompt + '\n');
    assert.equal(run.err, expected.err);
    assert.equal(run.status, expected.status);
  };
  // Enough numbers for the sort to take a thread for each CPU the browser
  // reports, up to the program's most (threads-web.cc: each thread's stack
  // comes from the module's fixed memory). Returns the run's threads, 0
  // where the browser gives no shared memory and the page says so.
  const kMostThreads = 16;
  const input = randomNumbers(20000);
  const oneThread = `${browser.version} has no SharedArrayBuffer, isolated or not: the page runs on one thread`;
  const sortsOnEveryCpu = async () => {
    const run = await giveFile(page, input);
    assert.equal(run.out, nativeRun(input).out);
    if (!await sharedMemory(page)) {
      await oneThreadSaid(page, run);
    } else {
      const cpus = await page.evaluate(() => navigator.hardwareConcurrency);
      assert.match(await page.textContent('#status'),
                   new RegExp(`^Sortowanie na ${Math.min(cpus, kMostThreads)} wątkach`));
      assert.equal(run.workers, Math.min(cpus, kMostThreads));
    }
    return run.workers;
  };
  const notice = () => page.textContent('#offline');
  try {
    let online;
    await t.test('isolated after one reload, it sorts on every CPU the browser reports', async (t) => {
      page = await open('static', { greeting: false });
      // The first page reloads itself once its service worker is active.
      await page.waitForFunction(() => self.crossOriginIsolated && typeof wbPage === 'object' &&
                                       wbPage.out.startsWith('Program'));
      await t.test('its navigation timing says it was reloaded', {
        skip: !browser.capabilities.reloadTypeAfterIsolation &&
          `${browser.version} calls a reload into isolation a 'navigate'`,
      }, async () => {
        assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation')[0].type),
                     'reload');
      });
      assert.equal(await notice(), '');
      online = await sortsOnEveryCpu();
      if (online === 0) t.skip(oneThread);
    });
    // A typed run last, as a person leaves the page: its numbers are then
    // in the page's address, which the reload keeps.
    await t.test('with the server stopped, a reload takes typed keys and sorts on as many threads', async (t) => {
      await page.click('#again');
      await waitForGreeting(page);
      await dialogue();
      assert.equal(new URL(await page.url()).hash, '#kroki=0&liczby=5,3,8&szukana=8');
      await stop(servers.static);
      await reload();
      assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
      await page.waitForFunction(() => document.getElementById('offline').textContent !== '');
      assert.match(await notice(), /kopii zapisanej w przeglądarce/);
      await dialogue();
      assert.equal(await sortsOnEveryCpu(), online);
      if (online === 0) t.diagnostic(oneThread);
    });
    await t.test("the installed app's start address opens from the copy", async () => {
      const start = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const manifest = await (await fetch(link.href)).json();
        return new URL(manifest.start_url, link.href).href + '?test';
      });
      await page.goto(start);
      await waitForGreeting(page);
      await page.waitForFunction(() => document.getElementById('offline').textContent !== '');
      assert.match(await notice(), /kopii zapisanej w przeglądarce/);
    });
    await t.test("a new build's files replace the cached ones", async () => {
      fs.appendFileSync(path.join(copy, 'style.css'), '\n/* nowa wersja */\n');
      const version = spawnSync('node', [path.join(root, 'web/tools/stamp-service-worker.js'), copy],
                                { encoding: 'utf8' }).stdout.trim();
      servers.static = await python(port);
      await reload();
      assert.equal(await notice(), '');
      // The new service worker installs, takes over and drops the old cache.
      await page.evaluate(async (name) => {
        while ((await caches.keys()).join() !== name) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      }, 'wyszukiwanie_binarne-' + version);
      await stop(servers.static);
      await reload();
      await page.waitForFunction(() => document.getElementById('offline').textContent !== '');
      const style = await page.evaluate(async () => (await fetch('style.css')).text());
      assert.match(style, /nowa wersja/);
      await dialogue();
    });
  } finally {
    await page?.close();
    await stop(servers.static);
    delete servers.static;
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

// A host that never isolates the page: no headers from the server, and a
// service worker that adds none. The page reloads once for its service
// worker, is still not isolated, and runs on one thread rather than
// reload again.
test('on a host that never isolates it, the page reloads once, then runs on one thread', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-never-'));
  fs.cpSync(path.join(root, 'build-web/site'), copy, { recursive: true });
  fs.writeFileSync(path.join(copy, 'service-worker.js'),
                   "self.addEventListener('install', () => self.skipWaiting());\n" +
                   "self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));\n");
  // The tab counts the page's loads before any script of its own runs.
  const index = path.join(copy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<meta charset="utf-8">',
    '<meta charset="utf-8">\n<script>sessionStorage.setItem("loads", ' +
    'String(Number(sessionStorage.getItem("loads")) + 1));</script>'));
  servers.never = await serve('node', ['web/tools/serve.js', copy, '0', '--no-isolation']);
  try {
    const page = await open('never', { greeting: false });
    // A page that reloads on and on never greets: a third load ends the wait.
    await page.waitForFunction(() => Number(sessionStorage.getItem('loads')) > 2 ||
      (globalThis.wbPage !== undefined && wbPage.out.startsWith('Program')));
    assert.equal(await page.evaluate(() => Number(sessionStorage.getItem('loads'))), 2);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    assert.match(await page.textContent('#status'), /jednym wątku/);
    await page.close();
  } finally {
    await stop(servers.never);
    delete servers.never;
    fs.rmSync(copy, { recursive: true, force: true });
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

// The bars' transition where the example 'Odwrócone' is drawn.
const transition = (page) => page.evaluate(
  () => getComputedStyle(document.querySelector('#picture .bar')).transitionDuration);

test('the keyboard alone runs an example and steps through it; reduced motion does not animate', async (t) => {
  const page = await open();
  // From the terminal, Tab leads to the examples and the picture.
  const onExample = () => page.evaluate(() => document.activeElement.matches('#examples button') &&
                                              document.activeElement.textContent.includes('Odwrócone'));
  for (let i = 0; i < 20 && !(await onExample()); ++i) {
    await page.keyboard.press('Tab');
  }
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => wbPage.runs === 2 && !wbPage.running);
  assert.equal(await page.isChecked('#steps'), true);
  const onSvg = () => page.evaluate(
    () => document.activeElement === document.querySelector('#picture svg.bars'));
  for (let i = 0; i < 30 && !(await onSvg()); ++i) {
    await page.keyboard.press('Tab');
  }
  assert.equal(await onSvg(), true);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal((await drawn(page)).step.split(' ')[0], '3');
  await page.keyboard.press('n');  // to the end of the pass
  assert.match(await page.textContent('#picture figcaption'), /^po przebiegu 1 \(/);
  // On to the last pass's end, and from there to the sort's summary, not
  // past it to the search.
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  const passEnds = records.filter((record) => record.e === 'passEnd');
  for (let pass = 2; pass <= passEnds.length; ++pass) await page.keyboard.press('n');
  assert.equal((await drawn(page)).said, passEnds[passEnds.length - 1].text);
  await page.keyboard.press('n');
  assert.equal((await drawn(page)).said, records.find((record) => record.e === 'sortEnd').text);
  await page.keyboard.press('End');
  assert.deepEqual((await drawn(page)).found, [3]);
  await page.keyboard.press('Home');
  // Play, then pause, from the keyboard: it moves on by itself.
  await page.keyboard.press('+');
  await page.keyboard.press('k');
  await page.waitForFunction(() => document.querySelector('#picture [data-counter="Krok"] strong')
    .textContent.startsWith('4 '));
  await page.keyboard.press('k');
  assert.equal(await page.getAttribute('#picture [data-do="play"]', 'aria-pressed'), 'false');
  assert.notEqual(await transition(page), '0s');
  // Reduced motion: emulated in this page where the driver can, else in a
  // browser that prefers it from its start, else not at all, and said so.
  const { emulateReducedMotion, reducedMotionAtLaunch } = browser.capabilities;
  await t.test('with reduced motion the bars move without animation', {
    skip: !emulateReducedMotion && !reducedMotionAtLaunch &&
      `${browser.version}: its driver cannot make the page prefer reduced motion`,
  }, async () => {
    if (emulateReducedMotion) {
      await page.emulateReducedMotion(true);
      assert.equal(await transition(page), '0s');
      await page.emulateReducedMotion(false);
      return;
    }
    const still = await launch(engine, { viewport, reducedMotion: true,
                                 sharedMemory: withSharedMemory });
    try {
      const other = await still.newPage();
      other.on('consoleError', (text) => consoleErrors.push(text));
      await other.goto(servers.isolated.url + '?test');
      await waitForGreeting(other);
      await other.click('#examples button', { hasText: 'Odwrócone' });
      await other.waitForFunction(() => wbPage.runs === 2 && !wbPage.running);
      assert.equal(await transition(other), '0s');
      await other.close();
    } finally {
      await still.close();
    }
  });
  await page.close();
});

// The pass table, from the steps: the table before, then after every pass
// the exchanges it made and the table as the records leave it.
test('the pass table downloads as CSV and Markdown, blank for students, and as worksheets to print', async () => {
  const page = await open();
  await page.check('#steps');
  await page.waitForFunction(() => wbPage.runs === 2);
  // A word skipped, for a message beside the worksheets.
  await giveFile(page, 'abc 12 -5 30 8 19 3 0 10\n', true);
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  let values = records[0].values.slice();
  const rows = [['0', '', ...values.map(String)]];
  for (const record of records) {
    if (record.e === 'compare' && record.exchanged) {
      values[record.i - 1] = record.right;
      values[record.i] = record.left;
    } else if (record.e === 'passEnd') {
      rows.push([String(record.pass), String(record.exchanges), ...values.map(String)]);
    }
  }
  const header = ['przebieg', 'zamian', ...values.map((_, k) => `Tab[${k + 1}]`)];
  // Each file as the page hands it to the browser to save: the anchor's
  // click caught in the page, the blob it leads to read there, the same
  // way in every engine.
  await page.evaluate(() => {
    const files = [];
    window.downloads = files;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.download || !this.href.startsWith('blob:')) return click.call(this);
      const name = this.download;
      fetch(this.href).then((r) => r.arrayBuffer()).then((buffer) => files.push({
        name, bytes: [...new Uint8Array(buffer, 0, 3)],
        text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(buffer) }));
    };
  });
  const read = async (label) => {
    const count = await page.evaluate(() => downloads.length);
    await page.click('#picture .downloads button', { hasText: label });
    await page.waitForFunction((n) => downloads.length > n, count);
    return page.evaluate(() => downloads[downloads.length - 1]);
  };
  // The CSV as a Polish spreadsheet opens it: UTF-8 by its byte-order
  // mark, a row a line, a column at each semicolon.
  const csv = await read('Tabela przebiegów (CSV)');
  assert.deepEqual(csv.bytes, [0xef, 0xbb, 0xbf]);
  assert.deepEqual(csv.text.slice(1).split('\r\n').map((line) => line.split(';')),
                   [header, ...rows, ['']]);
  const blank = (await read('Pusta tabela dla uczniów (Markdown)')).text;
  const lines = blank.trimEnd().split('\n');
  assert.equal(lines.length, rows.length + 2);
  assert.equal(lines[2], '| ' + rows[0].map((c) => c || ' ').join(' | ') + ' |');
  assert.equal(lines[3], '| ' + rows[1].map((c) => c || ' ').join(' | ') + ' |');
  assert.match(lines[4], /^\| 2 \|( +\|)+$/);
  // The worksheets to print: the data, and a blank row for each pass, and
  // for each call of the search.
  const sheet = async (name) => {
    await page.click(`#picture [data-sheet="${name}"]`);
    return page.evaluate(() => {
      const box = document.querySelector('#picture .worksheet');
      return { shown: !box.hidden, title: box.querySelector('h2').textContent,
               text: box.textContent,
               rows: [...box.querySelectorAll('tbody tr')].map((tr) =>
                 [...tr.children].map((cell) => cell.textContent)) };
    });
  };
  const sort = await sheet('sort');
  assert.equal(sort.shown, true);
  assert.match(sort.title, /sortowanie/);
  assert.ok(sort.text.includes('Tablica (6 liczb): ' + rows[0].slice(2).join(', ')), sort.text);
  assert.deepEqual(sort.rows, [rows[0], ...rows.slice(1).map((row) => [row[0], ...row.slice(1).map(() => '')])]);
  const search = await sheet('search');
  assert.match(search.title, /wyszukiwanie/);
  assert.ok(search.text.includes('Szukana liczba: 10'), search.text);
  assert.deepEqual(search.rows.map((row) => row[0]),
                   records.filter((r) => r.e === 'call').map((_, k) => String(k + 1)));
  assert.ok(search.rows.every((row) => row.slice(1).every((cell) => cell === '')));
  // Axe, with the worksheet and the program's messages shown.
  assert.match(await page.textContent('#messages'), /pominieto 'abc'/);
  await axeFindsNothing(page);
  await page.close();
});

// More than 20 numbers: pictures of the whole, not each comparison.
test('a large table is drawn from its sketches, its summary and its calls', async () => {
  const page = await open();
  await page.check('#steps');
  await page.waitForFunction(() => wbPage.runs === 2);
  const r = generator(99);
  const numbers = Array.from({ length: 3000 }, () => (r.below(200001) - 100000) || 1);
  const run = await giveFile(page, numbers.join('\n') + '\n0\n' + numbers[17] + '\n');
  assert.equal(run.status, 0);
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  await page.click('#picture [data-do="end"]');
  const sketches = await page.evaluate(() => [...document.querySelectorAll('#picture .sketch canvas')]
    .map((c) => Number(c.dataset.buckets)));
  assert.deepEqual(sketches, records.filter((x) => x.e === 'sketch').map((x) => x.buckets.length));
  // The exchanges pass by pass: the program's groups, adding up to its total.
  const groups = records.find((x) => x.e === 'passExchanges').groups;
  assert.equal(Number(await page.getAttribute('#picture .groups canvas', 'data-groups')),
               groups.length);
  assert.equal(groups.reduce((sum, g) => sum + g[2], 0),
               records.find((x) => x.e === 'sortEnd').exchanges);
  const calls = records.filter((x) => x.e === 'call');
  assert.deepEqual((await drawn(page)).calls, calls.map((x) => [x.depth, x.lower, x.upper]));
  const summary = records.find((x) => x.e === 'sortEnd');
  assert.match(await page.textContent('#picture .summary'),
               new RegExp(summary.exchanges.toLocaleString('pl-PL').replace(/\s/g, '\\s')));
  // The time as the program says it, and the caption in its whole lines.
  const time = summary.text.split('\n').find((line) => line.startsWith('czas sortowania: '));
  assert.ok((await page.textContent('#picture .summary')).includes(time.slice(17)), time);
  const unpadded = (line) => line.trim().replace(/ {2,}/g, ' ');
  const shown = (await page.evaluate(() => document.querySelector('#picture figcaption').innerText))
    .split('\n').map(unpadded);
  for (const line of records[records.length - 1].text.split('\n')) {
    assert.ok(shown.includes(unpadded(line)), `${line} in ${shown.join(' / ')}`);
  }
  await axeFindsNothing(page);
  await page.close();
});

async function axeFindsNothing(page) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const violations = await page.evaluate(async () => (await axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, []);
}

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
          const px = parseFloat(getComputedStyle(text).fontSize) * text.getScreenCTM().a;
          if (px < 14) faults.push(`step ${step}: "${text.textContent}" is ${px.toFixed(1)} px`);
        }
      }
      if (button('forward').disabled) break;
      button('forward').click();
    }
    return faults;
  }, large);
}

// The words of a text, in order, as a reader takes them.
const words = (text) => text.split(/\s+/).filter(Boolean);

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

// Two bars exchanged, sampled along their motion: never one through the
// other.
test('exchanged bars move past each other, never through', async () => {
  const page = await open('isolated', { hash: '#kroki=1&liczby=-5,-40,-3,-8,-2,-1&szukana=-3' });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  const exchanges = records.flatMap((record, k) => (record.e === 'compare' && record.exchanged ? [k] : []));
  assert.ok(exchanges.length > 0);
  const crossings = await page.evaluate((exchanges) => {
    const box = document.getElementById('picture');
    const found = [];
    for (const k of exchanges) {
      box.querySelector('[data-do="start"]').click();
      for (const animation of box.getAnimations({ subtree: true })) animation.finish();
      for (let i = 1; i < k; ++i) box.querySelector('[data-do="forward"]').click();
      for (const animation of box.getAnimations({ subtree: true })) animation.finish();
      box.querySelector('[data-do="forward"]').click();
      const pair = [...box.querySelectorAll('svg.bars .bar.compared rect')];
      const moving = box.getAnimations({ subtree: true });
      if (moving.length === 0) {
        found.push(`step ${k + 1}: no motion`);
        continue;
      }
      const end = Math.max(...moving.map((a) => a.effect.getComputedTiming().endTime));
      for (const animation of moving) animation.pause();
      for (let f = 0; f <= 40; ++f) {
        for (const animation of moving) animation.currentTime = (end * f) / 40;
        const [a, b] = pair.map((e) => e.getBoundingClientRect());
        if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
            Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5) {
          found.push(`step ${k + 1} at ${f}/40`);
        }
      }
      for (const animation of moving) animation.finish();
    }
    return found;
  }, exchanges);
  assert.deepEqual(crossings, []);
  await page.close();
});

test('no console error and no request outside the page', (t) => {
  const { consoleFromStart, requests } = browser.capabilities;
  if (!consoleFromStart) {
    t.diagnostic(`${browser.version}: console errors seen from the end of each load, the page's own ` +
                 'and not its workers\'');
  }
  if (requests !== 'driver') {
    t.diagnostic(`${browser.version}: requests read from the page's resource timing, not its workers'`);
  }
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(foreignRequests, []);
});
