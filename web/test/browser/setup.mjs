// The page in one browser engine against the native program: what the
// program writes in the page must be what it writes in a console. The
// tests are split by the page's areas (web/test/browser/*.test.mjs), and
// this is what they share: the browser, the servers, and the page's
// dialogue driven and read. The engine (chromium, firefox or webkit;
// web/tools/browsers.mjs) is named on the command line or by WB_ENGINE,
// and names every test:
//   WB_NATIVE=build/wyszukiwanie_binarne node web/test/browser/dialogue.test.mjs --engine firefox
//   WB_ENGINE=webkit node --test --test-concurrency=1 web/test/browser/
// The site must be built (web/build.sh); web/test.sh does both.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { engineOption, launch, root, serve, stop } from '../../tools/browsers.mjs';

const require = createRequire(import.meta.url);

export const native = path.resolve(process.env.WB_NATIVE || 'build/wyszukiwanie_binarne');

export const kPrompt = 'Aby kontynuowac, nacisnij dowolny klawisz . . . ';

export const { engine } = engineOption(process.argv.slice(2));

export const viewport = { width: 1280, height: 720 };

// Firefox's threaded runs hang now and then under its driver (doc/web.md,
// "Known faults"): until that is mended, its suite runs with shared memory
// off, on the page's one-thread path, as WebKitGTK's does, unless
// WB_FIREFOX_THREADS=1 asks for the threaded path.
export const withSharedMemory = process.env.WB_FIREFOX_THREADS === '1' || engine !== 'firefox';

// Every test named by its engine, so that a failure says where it failed.
export const test = (name, fn) => nodeTest(`[${engine}] ${name}`, fn);

export let browser;

let withoutServiceWorkers;  // a second browser, launched when needed

export const servers = {};

// Errors and warnings on the pages' consoles (a warning's text after
// 'warning: '): a .wasm served under a wrong type is only a warning.
export const consoleErrors = [];

// Warnings that are not the page's, by their exact text.
const kNotThePages = new Set([
  // Playwright's own, on the page's register() where a test's browser
  // refuses service workers.
  'warning: Service Worker registration blocked by Playwright',
]);

const foreignRequests = [];

export const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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
export async function open(which = 'isolated', { hooks = true, greeting = hooks, faulty = false,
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
export function waitForGreeting(page) {
  return page.waitForFunction(() => globalThis.wbPage &&
    wbPage.out.endsWith('Podaj liczby do posortowania i wyszukania\n'));
}

export function nativeRun(input, args = []) {
  const run = spawnSync(native, args, { input: Buffer.from(input, 'latin1'),
                                        maxBuffer: 1 << 30 });
  return { out: run.stdout.toString('latin1'), err: run.stderr.toString('latin1'),
           status: run.status };
}

// The page's standard error without its progress lines, which a console
// shows only on a terminal and which leave nothing behind: each line is
// erased by the next, or by the erase that a message may follow on its line.
export function withoutProgress(err) {
  return err.replace(/\r[^\r\n]*(?=\r|$)/g, '').replace(/\r\x1b\[K/g, '');
}

export async function result(page) {
  await page.waitForFunction(() => !wbPage.running, undefined, { timeout: 180000 });
  return page.evaluate(() => ({ out: wbPage.out, err: wbPage.err,
                                status: wbPage.status, workers: wbPage.workers,
                                progress: wbPage.progress }));
}

// Types text key by key: a line end is the Enter key.
export async function typeKeys(page, text) {
  for (const c of text) {
    if (c === '\n') await page.keyboard.press('Enter');
    else if (c === '\x04') await page.keyboard.press('Control+D');
    else if (c === '\b') await page.keyboard.press('Backspace');
    else await page.keyboard.type(c);
  }
}

export async function pressAtPause(page) {
  await page.waitForFunction(() => wbPage.pausing());
  await page.keyboard.press('q');
}

// The dialogue of a file given to the page, chosen with the button or
// dropped on the terminal, against `program < file`.
export async function giveFile(page, input, dropped = false) {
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
export async function typeReadmeExample(page) {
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

// A small generator, seeded, so that a failure repeats.
export function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state;
  };
  return { below: (n) => next() % n, pick: (list) => list[next() % list.length] };
}

// Whether the page can have threads: shared memory, as the page itself
// finds out.
export function sharedMemory(page) {
  return page.evaluate(() => typeof SharedArrayBuffer === 'function' && self.crossOriginIsolated);
}

// Where it cannot, the page ran on one thread and said so.
export async function oneThreadSaid(page, run) {
  assert.equal(run.workers, 0);
  assert.match(await page.textContent('#status'), /jednym rdzeniu procesora/);
}

// `count` random numbers from all over the int32 range, then the 0 and one of
// them to find.
export function randomNumbers(count) {
  const r = generator(7);
  const values = [];
  for (let i = 0; i < count; ++i) values.push((r.below(2000000001) - 1000000000) || 1);
  return values.join('\n') + '\n0\n' + values[4242] + '\n';
}

// The step records the program sent in the page's last run.
export function stepRecords(text) {
  return text.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
}

// What the picture shows now, read from its elements: the values by slot,
// the slots each mark is on, the shaded range, the call rows, the words.
export function drawn(page) {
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
      // The live region's words for the step, before the code line's.
      said: box.querySelector('[aria-live="polite"] .step-said')?.textContent ?? '',
      // The step's lines quoted as the console shows them, in its font.
      quote: [...box.querySelectorAll('figcaption .console-lines .line')]
        .map((line) => line.textContent).join('\n'),
      quoteFont: getComputedStyle(box.querySelector('figcaption .console-lines')).fontFamily,
    };
  });
}

// A copy of the site with one of its files missing or damaged, served
// cross-origin isolated.
export async function brokenSite(change) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-broken-'));
  fs.cpSync(path.join(root, 'build-web/site'), copy, { recursive: true });
  const server = await serve('node', ['web/tools/serve.js', copy, '0']);
  return { copy, server, undo: () => fs.cpSync(path.join(root, 'build-web/site'), copy,
                                               { recursive: true }) };
}

// The faults a build's files can have, each made in a build's folder.
export const kFileFaults = [
  ['its .wasm is missing', (build) => fs.rmSync(path.join(build, 'wyszukiwanie_binarne.wasm'))],
  ['its .wasm is damaged', (build) => fs.writeFileSync(
    path.join(build, 'wyszukiwanie_binarne.wasm'), Buffer.from('\0asm\x01\0\0\0garbage'))],
  ['its script is missing', (build) => fs.rmSync(path.join(build, 'wyszukiwanie_binarne.js'))],
];

// The bars' transition where the example 'Odwrócone' is drawn.
export const transition = (page) => page.evaluate(
  () => getComputedStyle(document.querySelector('#picture .bar')).transitionDuration);

export async function axeFindsNothing(page) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const violations = await page.evaluate(async () => (await axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, []);
}

// The words of a text, in order, as a reader takes them.
export const words = (text) => text.split(/\s+/).filter(Boolean);

// The last test of each file: what that file's pages did.
export function nothingForeign() {
  test('no console error and no request outside the page', (t) => {
    const { consoleFromStart, requests } = browser.capabilities;
    if (!consoleFromStart) {
      t.diagnostic(`${browser.version}: console errors seen from the end of each load, the page's own ` +
                   'and not its workers\'');
    }
    if (requests !== 'driver') {
      t.diagnostic(`${browser.version}: requests read from the page's resource timing, not its workers'`);
    }
    assert.deepEqual(consoleErrors.filter((text) => !kNotThePages.has(text)), []);
    assert.deepEqual(foreignRequests, []);
  });
}
