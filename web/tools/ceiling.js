// WebAssembly's 128-bit min/max ceiling: the compare-exchanges per ns that
// i32x4.min_s and max_s alone reach here, in the engine that runs the sort,
// against which the SIMD128 kernel's speed is judged. A benchmark, not a
// test. web/tools/bench.mjs runs it in the page beside each sort; alone it runs
// under Node:
//   node web/tools/ceiling.js [THREADS [MS]]
// The probe is the kernel's exchanges without its shuffle, load and store:
// pairs of registers, one keeping the maximum and one the minimum of the
// two, each pair independent of the others, in a loop of two steps whose
// minima alternate between two registers so that the engine needs no copy.
// Written out as WebAssembly here, so that no compiler stands between.
'use strict';

// Pairs of registers in each shape of the probe: 8 or 10 exchanges a step,
// two or more times what a Zen 5 or a recent Intel core issues in a cycle,
// each needing only the one before it in its pair. The engines differ in
// which runs at the processor's full rate: V8's TurboFan (Node 20) keeps
// the 12 vectors of 4 pairs in the 15 registers it gives on x86-64 and
// spills with 5, while Chromium's Turboshaft runs 4 pairs at 0.9 of what
// it reaches with 5. Both are measured and the better taken: the ceiling is
// the most the engine's min/max do here.
const kShapes = [4, 5];

function uleb(value) {
  const bytes = [];
  do {
    let byte = value & 0x7f;
    value >>>= 7;
    if (value !== 0) byte |= 0x80;
    bytes.push(byte);
  } while (value !== 0);
  return bytes;
}

function sleb(value) {
  const bytes = [];
  for (;;) {
    const byte = value & 0x7f;
    value >>= 7;
    if ((value === 0 && !(byte & 0x40)) || (value === -1 && (byte & 0x40))) {
      bytes.push(byte);
      return bytes;
    }
    bytes.push(byte | 0x80);
  }
}

// The module: run(loops) runs that many loops of two steps and returns a
// lane of all the registers, so that no step is dead code.
function probeModule(pairs) {
  const high = (p) => 1 + p;              // local 0 counts the loops
  const low = (p) => 1 + pairs + p;
  const spare = (p) => 1 + 2 * pairs + p;
  const get = (x) => [0x20, ...uleb(x)];
  const set = (x) => [0x21, ...uleb(x)];
  const splat = (value) => [0x41, ...sleb(value), 0xfd, 0x11];
  const min = [0xfd, ...uleb(0xb6)];
  const max = [0xfd, ...uleb(0xb8)];
  const body = [1, ...uleb(3 * pairs), 0x7b];  // the v128 locals
  for (let p = 0; p < pairs; ++p) {
    body.push(...splat(p * 7919 - 1000), ...set(high(p)));
    body.push(...splat(p * 104729 + 17), ...set(low(p)));
  }
  const step = (from, to) => {
    for (let p = 0; p < pairs; ++p) {
      body.push(...get(high(p)), ...get(from(p)), ...min, ...set(to(p)));
      body.push(...get(high(p)), ...get(from(p)), ...max, ...set(high(p)));
    }
  };
  body.push(0x03, 0x40);  // loop
  step(low, spare);
  step(spare, low);
  body.push(...get(0), 0x41, 1, 0x6b, 0x22, 0, 0x0d, 0, 0x0b);  // --loops, br_if
  body.push(...get(high(0)));
  for (let p = 1; p < pairs; ++p) body.push(...get(high(p)), 0xfd, 0x51);  // v128.xor
  for (let p = 0; p < pairs; ++p) body.push(...get(low(p)), 0xfd, 0x51);
  body.push(0xfd, 0x1b, 0, 0x0b);  // i32x4.extract_lane 0; end
  const section = (id, content) => [id, ...uleb(content.length), ...content];
  return Uint8Array.from([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(1, [1, 0x60, 1, 0x7f, 1, 0x7f]),         // (i32) -> i32
    ...section(3, [1, 0]),
    ...section(7, [1, 3, 0x72, 0x75, 0x6e, 0x00, 0]),   // export "run"
    ...section(10, [1, ...uleb(body.length), ...body]),
  ]);
}

// One thread's part, as the source of a worker in the page or under Node:
// for each shape, calls run until the engine's optimized code is in (it
// replaces the first compilation only between calls), waits for the start,
// then calls it for `ms` and answers loops per ns over the whole time and
// in its quickest call: a call takes some 60 us by default, which a page's
// clock (5 us) still times. On a shared machine the first is what a thread
// gets, the second what the processor gives one that has a core to itself.
const workerSource = `
const setUp = (bytes) =>
  new WebAssembly.Instance(new WebAssembly.Module(new Uint8Array(bytes))).exports.run;
async function measure({ shapes, ms, start }) {
  const runs = shapes.map(({ bytes }) => setUp(bytes));
  const warm = performance.now();
  while (performance.now() - warm < 300) runs.forEach((run, i) => run(shapes[i].call));
  await start;
  return shapes.map(({ call }, i) => {
    const run = runs[i];
    let calls = 0;
    let quickest = Infinity;
    const from = performance.now();
    let now = from;
    while (now - from < ms) {
      const before = now;
      run(call);
      now = performance.now();
      calls += 1;
      quickest = Math.min(quickest, now - before);
    }
    return [calls * call / ((now - from) * 1e6), call / (quickest * 1e6)];
  });
}`;

// Loops per ns to compare-exchanges per ns: two steps of 4 lanes a pair.
const exchangesPerLoop = (pairs) => 2 * 4 * pairs;

// The shapes as the workers take them: each module with the loops of one
// call, `exchanges` compare-exchanges a call.
function shapes(exchanges) {
  return kShapes.map((pairs) => ({
    pairs,
    bytes: Array.from(probeModule(pairs)),
    call: Math.round(exchanges / exchangesPerLoop(pairs)),
  }));
}

// The workers' answers, per worker and shape, to { mean, best } in
// compare-exchanges per ns: the sum over the workers, of the better shape.
function ceilingOf(answers, list) {
  const sum = (f) => list.map((shape, s) =>
    answers.reduce((total, worker) => total + worker[s][f], 0) * exchangesPerLoop(shape.pairs));
  return { mean: Math.max(...sum(0)), best: Math.max(...sum(1)) };
}

// Runs in the page (page.evaluate of web/tools/browsers.mjs): each
// worker's answer. Self-contained, as page.evaluate sends only its text.
async function measureInPage({ source, shapes, threads, ms }) {
  const code = `${source}
let go;
const start = new Promise((resolve) => { go = resolve; });
onmessage = async (e) => {
  if (e.data === 'go') { go(); return; }
  postMessage(await measure({ shapes: e.data, ms: ${ms}, start }));
};`;
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  const workers = Array.from({ length: threads }, () => new Worker(url));
  try {
    const answers = workers.map((worker) => new Promise((resolve, reject) => {
      worker.onmessage = (e) => resolve(e.data);
      worker.onerror = (e) => reject(new Error(e.message));
    }));
    workers.forEach((worker) => worker.postMessage(shapes));
    // Started together once all are warm: the warm-up is 300 ms each.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    workers.forEach((worker) => worker.postMessage('go'));
    return await Promise.all(answers);
  } finally {
    workers.forEach((worker) => worker.terminate());
    URL.revokeObjectURL(url);
  }
}

// In a page of any engine: compare-exchanges per ns on `threads`,
// { mean, best } (see workerSource), each shape measured for `ms`, a call
// `exchanges` compare-exchanges long.
async function ceilingInPage(page, threads, ms = 1000, exchanges = 1.6e6) {
  const list = shapes(exchanges);
  const answers = await page.evaluate(measureInPage, {
    source: workerSource, shapes: list, threads, ms,
  });
  return ceilingOf(answers, list);
}

// Under Node, with worker_threads.
async function ceilingInNode(threads, ms = 1000, exchanges = 1.6e6) {
  const { Worker } = require('node:worker_threads');
  const code = `${workerSource}
const { parentPort, workerData } = require('node:worker_threads');
const start = new Promise((resolve) => parentPort.once('message', resolve));
measure({ shapes: workerData, ms: ${ms}, start }).then((rate) => parentPort.postMessage(rate));`;
  const list = shapes(exchanges);
  const workers = Array.from({ length: threads },
                             () => new Worker(code, { eval: true, workerData: list }));
  const answers = workers.map((worker) => new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  }));
  await new Promise((resolve) => setTimeout(resolve, 1000));
  workers.forEach((worker) => worker.postMessage('go'));
  const result = ceilingOf(await Promise.all(answers), list);
  await Promise.all(workers.map((worker) => worker.terminate()));
  return result;
}

module.exports = { probeModule, ceilingInPage, ceilingInNode };

if (require.main === module) {
  const os = require('node:os');
  const threads = Number(process.argv[2] || 1);
  const ms = Number(process.argv[3] || 1000);
  ceilingInNode(threads, ms).then(({ mean, best }) => {
    console.log(`WebAssembly 128-bit min/max ceiling under Node ${process.version}, ` +
                `${threads} threads: ${mean.toFixed(1)} compare-exchanges per ns over ` +
                `${ms} ms, ${best.toFixed(1)} in the quickest call (load ${os.loadavg()[0].toFixed(1)})`);
  }).catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
