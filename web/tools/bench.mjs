// The sort's speed in a browser against the native program, on the same
// numbers, in one run on one machine. A benchmark, not a test:
//   node web/tools/bench.mjs [--engine ENGINE] [--picture] [NATIVE_PROGRAM [COUNT [ROUNDS]]]
// (default Chromium, build/wyszukiwanie_binarne, the full table of 999,999,
// 3 rounds; ENGINE chromium, firefox or webkit, web/tools/browsers.mjs)
// With --picture, each round also sorts in the page with the steps shown
// (--kroki, the picture drawing them) and compares it with the page's sort
// without them, the two in turn first.
// The site must be built (web/build.sh). Each side's sort is timed between
// the listing before it and the one after it, so that reading and listing
// the numbers do not count. The page's whole run is timed from the file
// given to the terminal showing all of it, and set against its sort: what
// the page does besides sorting, round by round in one page. The load
// average beside each round says how busy the machine was.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { engineNames, engineOption, launch, serveSite, stop } from './browsers.mjs';
import ceilingProbe from './ceiling.js';

const { ceilingInPage } = ceilingProbe;
const { engine, args: options } = engineOption(process.argv.slice(2));
const name = engineNames[engine];
const withPicture = options.includes('--picture');
const args = options.filter((arg) => arg !== '--picture');
const native = path.resolve(args[0] || 'build/wyszukiwanie_binarne');
const count = Number(args[1] || 999999);
const rounds = Number(args[2] || 3);
const before = 'Wprowadzone liczby\n';
const marker = 'Wprowadzone liczby po posortowaniu';

function numbers() {
  let state = 12345;
  const values = [];
  for (let i = 0; i < count; ++i) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    values.push((state | 0) || 1);
  }
  return values.join('\n') + '\n0\n' + values[count >> 1] + '\n';
}

// The time from the piece of output that ends the listing before the sort
// to the one that begins the listing after it, from a list of [time in ms,
// size] and the whole output. With the steps shown, that takes in all the
// program does for them around the sort: their lines, the count of the
// exchanges, the sketches of the table.
function sortSpan(writes, out) {
  const listed = out.indexOf('\n', out.indexOf(before) + before.length);
  const at = out.indexOf(marker);
  let end = 0;
  let from = null;
  for (let i = 0; i < writes.length; ++i) {
    const [time, size] = writes[i];
    if (from === null && end + size > listed) from = time;
    if (end + size > at) return (time - from) / 1000;
    end += size;
  }
  throw new Error('no sorted listing');
}

function runNative(file) {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const child = spawn(native, [], { stdio: [fs.openSync(file, 'r'), 'pipe', 'inherit'] });
    const writes = [];
    const pieces = [];
    child.stdout.on('data', (piece) => {
      writes.push([performance.now(), piece.length]);
      pieces.push(piece);
    });
    child.on('error', reject);
    child.on('close', () => {
      const out = Buffer.concat(pieces).toString('latin1');
      resolve({ out, sort: sortSpan(writes, out), whole: (performance.now() - start) / 1000 });
    });
  });
}

// `steps`: with the steps switch on, the picture drawing them.
async function runPage(page, file, steps = false) {
  await page.setChecked('#steps', steps);
  const runs = await page.evaluate(() => wbPage.runs);
  const start = performance.now();
  await page.setInputFiles('#file', file);
  // No time limit: on a loaded machine the page may still be drawing the last run.
  await page.waitForFunction((n) => wbPage.runs > n && !wbPage.running && wbPage.drawn(),
                             runs, { timeout: 0 });
  const whole = (performance.now() - start) / 1000;
  const run = await page.evaluate(() => ({ out: wbPage.out, writes: wbPage.writes,
                                           workers: wbPage.workers }));
  if (steps && !await page.evaluate(() => document.querySelector('#picture [data-counter]'))) {
    throw new Error('the picture drew nothing');
  }
  return { out: run.out, sort: sortSpan(run.writes, run.out), whole, workers: run.workers };
}

const withoutSteps = (out) => out.split('\n').filter((line) => !line.startsWith('| ')).join('\n');

function median(list) {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

(async () => {
  const cpu = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const field = (name) => (cpu.match(new RegExp(`^${name}\\s*: (.*)$`, 'm')) || [])[1];
  console.log(`${field('vendor_id')}, "${field('model name')}", cpu family ${field('cpu family')}, ` +
              `model ${field('model')}, ${os.cpus().length} CPUs`);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-bench-'));
  const file = path.join(work, 'liczby.txt');
  fs.writeFileSync(file, numbers());
  const server = await serveSite(0);
  let browser;
  try {
    // The CPUs this process may use (taskset), for the page as for the
    // native program.
    browser = await launch(engine, { cpus: os.availableParallelism() });
    const page = await browser.newPage();
    await page.goto(server.url + '?test');  // the page's hooks: its output and times
    console.log(`${browser.version}; n = ${count}; ` +
                `compare-exchanges n(n-1) = ${(count * (count - 1)).toExponential(3)}`);
    const exchanges = count * (count - 1);
    const nativeTimes = [];
    const pageTimes = [];
    const shares = [];
    const pageOverSort = [];
    const load = () => os.loadavg()[0].toFixed(1);
    const pictureTimes = [];
    for (let round = 1; round <= rounds; ++round) {
      const loadBefore = load();
      const a = await runNative(file);
      // With the picture first in every other round.
      const pictureFirst = withPicture && round % 2 === 0;
      const c = pictureFirst ? await runPage(page, file, true) : null;
      const b = await runPage(page, file);
      pageOverSort.push(b.whole / b.sort);
      if (a.out !== b.out) {
        fs.writeFileSync(path.join(work, 'native.txt'), a.out, 'latin1');
        fs.writeFileSync(path.join(work, 'page.txt'), b.out, 'latin1');
        throw new Error(`the page and the native program differ: both in ${work}`);
      }
      nativeTimes.push(a.sort);
      pageTimes.push(b.sort);
      // The 128-bit min/max ceiling in the same page, on as many threads
      // (one where the engine gave the page none).
      const ceiling = await ceilingInPage(page, Math.max(1, b.workers), 2000);
      shares.push(exchanges / b.sort / 1e9 / ceiling.mean);
      if (withPicture) {
        const d = c || await runPage(page, file, true);
        if (withoutSteps(d.out) !== b.out) throw new Error('the steps changed the dialogue');
        pictureTimes.push(d.sort);
        console.log(`round ${round}: ${name} sort with the picture open ${d.sort.toFixed(2)} s, ` +
                    `without ${b.sort.toFixed(2)} s (${pictureFirst ? 'with' : 'without'} first): ` +
                    `ratio ${(d.sort / b.sort).toFixed(3)}`);
      }
      console.log(`round ${round}: native sort ${a.sort.toFixed(2)} s ` +
                  `(${(exchanges / a.sort / 1e9).toFixed(1)} per ns, whole run ${a.whole.toFixed(2)} s); ` +
                  `${name} sort ${b.sort.toFixed(2)} s (${(exchanges / b.sort / 1e9).toFixed(1)} per ns, ` +
                  `whole run ${b.whole.toFixed(2)} s, ${b.workers} threads); ` +
                  `ratio ${(b.sort / a.sort).toFixed(2)}; WebAssembly 128-bit min/max ceiling ` +
                  `${ceiling.mean.toFixed(1)} per ns (${ceiling.best.toFixed(1)} in the quickest ` +
                  `call), the sort ${(100 * shares[shares.length - 1]).toFixed(0)}% of it; ` +
                  `${name}'s whole run ${(b.whole / b.sort).toFixed(2)}x its sort; ` +
                  `load ${loadBefore} -> ${load()}`);
    }
    const n = median(nativeTimes);
    const b = median(pageTimes);
    console.log(`median: native ${(exchanges / n / 1e9).toFixed(1)} per ns, ` +
                `${name} ${(exchanges / b / 1e9).toFixed(1)} per ns, ${name} takes ` +
                `${(b / n).toFixed(2)}x the native time, its sort ${(100 * median(shares)).toFixed(0)}% ` +
                `of the WebAssembly ceiling; its whole run ${median(pageOverSort).toFixed(2)}x its sort`);
    if (withPicture) {
      const d = median(pictureTimes);
      console.log(`median: ${name} sort with the picture open ${d.toFixed(2)} s, without ` +
                  `${b.toFixed(2)} s: ${(d / b).toFixed(3)}x`);
    }
  } finally {
    await browser?.close();
    await stop(server);
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
