// The messages between a run (run.js) and its worker (program-worker.js):
// the page's Run talks to the worker's own script, made a classic script
// as the build makes it, with a stand-in for the program under it. Every
// message either side sends is one worker-messages.js describes, and the
// other side acts on it.
//   node --test web/test/worker-messages.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';

import { classicWorker } from '../tools/bundle.mjs';
import { Field, kFields } from '../site/host.js';
import { kFromWorker, kStart, kToWorker, message, nameOf } from '../site/worker-messages.js';

const read = (name) => fs.readFileSync(new URL('../site/' + name, import.meta.url), 'utf8');
const workerScript = new vm.Script(classicWorker(read), { filename: 'program-worker.js' });
const bytes = (text) => new TextEncoder().encode(text);
const text = (data) => new TextDecoder().decode(data);

// Each message sent, as [to 'worker' or 'page', its name or null].
const sent = [];
let program = null;  // the stand-in for the next run's program: (Module) => ...

function described(to, data) {
  const name = nameOf(to === 'worker' ? kToWorker : kFromWorker, data);
  sent.push([to, name]);
  assert.ok(name, `${to} got a message not described: ${JSON.stringify(Object.keys(data))}`);
  if (name === 'start') {
    for (const key of Object.keys(data.start)) assert.ok(kStart.includes(key), `start.${key}`);
  }
}

// A worker as the page's program-files.js makes it, running the worker's
// script in a context of its own. Messages are cloned, as between threads,
// and arrive a turn later.
class StandInWorker {
  constructor() {
    this.arrived = [];  // the page's waiters: [name, resolve]
    StandInWorker.last = this;
    const run = program;
    const context = {
      performance, setTimeout, URL, TextDecoder, console,
      importScripts: () => {},
      addEventListener: () => {},
      postMessage: (data, transfer = []) => {
        described('page', data);
        const copy = structuredClone(data, { transfer });
        queueMicrotask(() => {
          this.onmessage({ data: copy });
          for (const [name, resolve] of this.arrived) if (name === nameOf(kFromWorker, copy)) resolve();
        });
      },
      WyszukiwanieBinarne: (Module) => run(Module),
    };
    context.self = context;
    vm.createContext(context);
    workerScript.runInContext(context);
    this.context = context;
  }

  postMessage(data, transfer = []) {
    described('worker', data);
    const copy = structuredClone(data, { transfer });
    queueMicrotask(() => this.context.onmessage({ data: copy }));
  }

  // Resolves once the page has had a message of this name.
  until(name) {
    return new Promise((resolve) => this.arrived.push([name, resolve]));
  }

  terminate() {}
}
globalThis.Worker = StandInWorker;
const { Run } = await import('../site/run.js');

// What the run's listener heard, in order.
function listening() {
  const heard = [];
  let ended;
  const over = new Promise((resolve) => { ended = resolve; });
  const listener = {
    out: (data) => heard.push(['out', text(data)]),
    err: (data) => heard.push(['err', text(data)]),
    steps: (lines) => heard.push(['steps', lines]),
    exit: (status, workers) => { heard.push(['exit', status, workers]); ended(); },
    abort: (what) => { heard.push(['abort', what]); return false; },
    error: (why) => { heard.push(['error', why]); ended(); },
  };
  return { heard, listener, over };
}

// The one-thread module's pieces runMain needs, on a little memory.
function oneThreadModule(Module) {
  let next = 256;
  Module.HEAPU32 = new Uint32Array(1024);
  Module._wb_web_host = () => 0;
  Module._malloc = (size) => (next += (size + 3) & ~3) - ((size + 3) & ~3);
  Module.lengthBytesUTF8 = (word) => word.length;
  Module.stringToUTF8 = () => {};
}

// A one-thread stand-in that reads its input `piece` bytes at a time to
// its end, writes it back, then does `rest` and exits with what it returns.
function echoing(piece, rest = async () => 0) {
  return (Module) => {
    oneThreadModule(Module);
    Module.ccall = async () => {
      let input = '';
      for (let got; (got = await Module.wbRead(piece)).length > 0;) input += text(got);
      Module.wbWrite(bytes(input));
      return rest(Module);
    };
    Module.onRuntimeInitialized();
  };
}

// A threaded stand-in on `memory`, its Host at `host` with a ring of
// `ringSize` bytes; `started` is given the module.
function threaded(memory, host, ringSize, started) {
  return (Module) => {
    started(Module);
    Module.HEAPU8 = new Uint8Array(memory);
    Module.HEAPU32 = new Uint32Array(memory);
    Module._wb_web_host = () => host;
    Module.HEAPU32[host / 4 + Field.ringSize] = ringSize;
    Module.onRuntimeInitialized();
  };
}

test('a run on one thread: input, its reads, output, errors, steps, the pause and the exit', async () => {
  sent.length = 0;
  program = echoing(4, async (Module) => {
    for (const c of bytes('ojej\n')) Module.wbError(c);
    Module.wbSteps('{"e":"sort"}\n');
    Module.print('z modulu');
    Module.printErr('wasm streaming compile failed');
    await Module.wbKey();
    return 3;
  });
  const { heard, listener, over } = listening();
  const logged = [];
  const { log, warn } = console;
  console.log = (what) => logged.push(what);
  console.warn = (what) => logged.push(`warning: ${what}`);
  try {
    const run = new Run({ threads: false, args: ['--kroki'], terminal: true, columns: 80 }, listener);
    const pausing = StandInWorker.last.until('pausing');
    run.give(bytes('1 2 3 0\n'));
    run.end();
    await pausing;
    assert.ok(run.pausing());
    run.pressKey();
    await over;
  } finally {
    console.log = log;
    console.warn = warn;
  }
  assert.deepEqual(heard, [['out', '1 2 3 0\n'], ['err', 'ojej\n'], ['steps', '{"e":"sort"}\n'],
                           ['exit', 3, 0]]);
  // The glue's complaints are warnings, which the browser suites count.
  assert.deepEqual(logged, ['z modulu', 'warning: wasm streaming compile failed']);
  const names = new Set(sent.map(([to, name]) => to + ' ' + name));
  for (const name of ['start', 'input', 'end', 'key']) assert.ok(names.has('worker ' + name), name);
  for (const name of ['taken', 'pausing', 'out', 'err', 'steps', 'log', 'warn', 'exit']) {
    assert.ok(names.has('page ' + name), name);
  }
});

test('a run with threads: the shared memory, its words set and the input in its ring', async () => {
  sent.length = 0;
  const memory = new SharedArrayBuffer(1024);
  const host = 64;
  let module;
  // The ring as Host's initializer has it.
  program = threaded(memory, host, 256, (Module) => { module = Module; });
  const { heard, listener, over } = listening();
  const run = new Run({ threads: true, args: [], terminal: false, columns: 72 }, listener);
  await StandInWorker.last.until('memory');
  run.give(bytes('5 0\n'));
  run.end();
  const words = new Int32Array(memory, host, kFields);
  assert.equal(words[Field.columns], 72);
  assert.equal(words[Field.inputIsTerminal], 0);
  assert.equal(words[Field.errorsOnTerminal], 1);
  assert.equal(words[Field.written], 4);
  assert.equal(words[Field.ended], 1);
  assert.ok(words[Field.signal] > 0);
  assert.equal(text(new Uint8Array(memory, host + 4 * kFields, 4)), '5 0\n');
  module.onExit(0);
  await over;
  assert.deepEqual(heard, [['exit', 0, 0]]);
  assert.deepEqual(sent.filter(([to]) => to === 'page').map(([, name]) => name), ['memory', 'exit']);
});

// A file ends the program's input once it is all given: a file that ends
// before its 0 or its sought number is answered, not waited on for ever.
test('a run given a file: its bytes in order, then the end of the input', async () => {
  sent.length = 0;
  program = echoing(3);
  const { heard, listener, over } = listening();
  const run = new Run({ threads: false, args: [], terminal: false, columns: 80 }, listener);
  await run.giveFile(new Blob(['5 3 8 0']));
  assert.ok(sent.some(([to, name]) => to === 'worker' && name === 'end'), 'the input ended');
  await over;
  assert.deepEqual(heard, [['out', '5 3 8 0'], ['exit', 0, 0]]);
});

// The ring as a program that reads a few bytes at a time leaves it: the
// page's writes start anywhere in it and go round its end.
test('a run with threads: input larger than its ring goes round it whole and in order', async () => {
  sent.length = 0;
  const memory = new SharedArrayBuffer(1024);
  const host = 64;
  const kSize = 16;
  let module;
  program = threaded(memory, host, kSize, (Module) => { module = Module; });
  const { listener, over } = listening();
  const run = new Run({ threads: true, args: [], terminal: false, columns: 80 }, listener);
  await StandInWorker.last.until('memory');
  const input = '5 -12 7 31 18 4 0\n9 and some 40 words\n';
  run.give(bytes(input.slice(0, 23)));
  run.give(bytes(input.slice(23)));
  run.end();
  const words = new Int32Array(memory, host, kFields);
  const ring = new Uint8Array(memory, host + 4 * kFields, kSize);
  let read = '';
  for (let most = 1; read.length < input.length; most = most % 7 + 1) {
    // The page has filled the ring again, so each write starts where the
    // last read ended.
    const taken = Atomics.load(words, Field.taken);
    assert.equal(Atomics.load(words, Field.written) - taken, Math.min(kSize, input.length - taken),
                 `the ring after ${taken} bytes read`);
    const now = Math.min(most, input.length - taken);
    for (let k = 0; k < now; ++k) read += String.fromCharCode(ring[(taken + k) % kSize]);
    Atomics.store(words, Field.taken, taken + now);
    run.input.pump();  // as the page's timer does, at once
  }
  assert.equal(read, input);
  assert.equal(Atomics.load(words, Field.ended), 1);
  assert.equal(Atomics.load(words, Field.written), input.length);
  module.onExit(0);
  await over;
});

test('a run the program cannot finish: its abort, or its failure to load', async () => {
  const cases = [
    ['an abort, then the exit the page makes of it',
     (Module) => Module.onAbort('RuntimeError: unreachable'),
     [['abort', 'RuntimeError: unreachable'], ['exit', 134, 0]]],
    ['a module that fails to start', () => { throw new Error('brak pamieci'); },
     [['error', 'Error: brak pamieci']]],
  ];
  for (const [name, stand_in, expected] of cases) {
    program = stand_in;
    const { heard, listener, over } = listening();
    new Run({ threads: false, args: [], terminal: true, columns: 80 }, listener);
    await over;
    assert.deepEqual(heard, expected, name);
  }
});

test('messages are made and read as described, and others are not read', () => {
  assert.deepEqual(message(kFromWorker, 'out', 'x', 1), { out: 'x', at: 1 });
  assert.equal(nameOf(kFromWorker, { out: 'x', at: 1 }), 'out');
  const cases = [
    ['fields out of order', { at: 1, out: 'x' }],
    ['a field missing', { exit: 0 }],
    ['a field more', { err: 'x', at: 1 }],
    ['a name not described', { output: 'x' }],
    ['not an object', 'out'],
    ['null', null],
  ];
  for (const [name, data] of cases) assert.equal(nameOf(kFromWorker, data), null, name);
  assert.throws(() => message(kToWorker, 'input'), /no message input/);
  assert.throws(() => message(kToWorker, 'toString', 1), /no message toString/);
});
