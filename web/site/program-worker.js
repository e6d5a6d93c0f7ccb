// One run of the program. The page (run.js) starts a worker like this one
// for each run and ends it to stop one. With threads the module runs main on
// a thread of its own and the page writes input straight into the module's
// shared memory; without them, input comes here as messages.
//
// A classic worker, not a module: this emscripten's glue is a classic
// script, loaded with importScripts. Its one import, the messages' names,
// the build puts inside it (web/tools/classic-worker.mjs); what it needs of
// the shared layout comes in the start message.
import { kFromWorker, kToWorker, message, nameOf } from './worker-messages.js';

const post = (name, ...values) => postMessage(message(kFromWorker, name, ...values));

// The threads the program started, for the page's report: each pthread is
// a worker of its own, started when the thread is.
let workersStarted = 0;
const PlainWorker = self.Worker;
if (PlainWorker) {
  self.Worker = function (...args) {
    ++workersStarted;
    return new PlainWorker(...args);
  };
}

// Without threads: the input the page sent, handed to the program's reads
// and its pause as they await it.
class PromisedInput {
  constructor() {
    this.pending = [];   // input not yet read
    this.taken = 0;      // bytes read (or dropped), for the page's count
    this.ended = false;
    this.reader = null;  // a read waiting for input
    this.keyWaiter = null;
  }

  read(size) {
    return new Promise((resolve) => {
      this.reader = { size, resolve };
      this.serve();
    });
  }

  key() {
    return new Promise((resolve) => {
      // Keys typed before the prompt do not count.
      for (const bytes of this.pending) this.took(bytes.length);
      this.pending.length = 0;
      this.keyWaiter = resolve;
      post('pausing', true);
    });
  }

  give(bytes) {
    this.pending.push(bytes);
    this.serve();
  }

  end() {
    this.ended = true;
    this.serve();
  }

  pressKey() {
    if (!this.keyWaiter) return;
    const resolve = this.keyWaiter;
    this.keyWaiter = null;
    resolve();
  }

  serve() {
    if (!this.reader) return;
    if (this.pending.length === 0 && !this.ended) return;
    const { size, resolve } = this.reader;
    this.reader = null;
    if (this.pending.length === 0) {
      resolve(new Uint8Array(0));
      return;
    }
    const first = this.pending[0];
    if (first.length <= size) {
      this.pending.shift();
      resolve(first);
      this.took(first.length);
    } else {
      this.pending[0] = first.subarray(size);
      this.taken += size;
      resolve(first.subarray(0, size));
    }
  }

  // The page gives more as the program reads: it hears of each piece read
  // to its end.
  took(rest) {
    this.taken += rest;
    post('taken', this.taken);
  }
}

let started = false;
const input = new PromisedInput();
let errors = [];

function flushErrors() {
  if (errors.length === 0) return;
  post('err', Uint8Array.from(errors));
  errors = [];
}

// Without threads: main, called here, so that its status comes back after
// the reads it awaited.
async function runMain(Module, args) {
  const words = ['wyszukiwanie_binarne', ...args];
  const argv = Module._malloc(4 * (words.length + 1));
  words.forEach((word, i) => {
    const size = Module.lengthBytesUTF8(word) + 1;
    const at = Module._malloc(size);
    Module.stringToUTF8(word, at, size);
    Module.HEAPU32[argv / 4 + i] = at;
  });
  Module.HEAPU32[argv / 4 + words.length] = 0;
  const status = await Module.ccall('main', 'number', ['number', 'number'],
                                    [words.length, argv], { async: true });
  flushErrors();
  post('exit', status, workersStarted);
}

// The start message's fields: worker-messages.js's kStart.
function start({ build, args, fields, script, wasmBinary }) {
  if (script) importScripts(script);
  const threads = build === 'threads';
  const Module = {
    arguments: args,
    locateFile: (name) => (script ? new URL(name + new URL(script).search, script).href : name),
    mainScriptUrlOrBlob: script,
    wbWrite: (bytes) => {
      flushErrors();
      postMessage(message(kFromWorker, 'out', bytes, performance.now()), [bytes.buffer]);
    },
    // Without threads nothing else runs here while the program sorts, so a
    // timer would not show the progress line: each one goes out when the
    // next begins, with its carriage return.
    wbError: (c) => {
      if (c === 13) flushErrors();
      errors.push(c);
      if (c === 10 || errors.length >= 4096) flushErrors();
      else setTimeout(flushErrors, 0);
    },
    // The steps' JSON records (--kroki), a batch of whole lines at a time.
    wbSteps: (text) => post('steps', text),
    print: (text) => post('log', text),
    // The glue's own complaints (a .wasm served under a wrong type, say),
    // not the program's standard error, which is wbError's.
    printErr: (text) => post('warn', text),
    onRuntimeInitialized: () => {
      const host = Module._wb_web_host();
      for (const [index, value] of fields) Module.HEAPU32[host / 4 + index] = value;
      if (threads) post('memory', Module.HEAPU8.buffer, host);
      else runMain(Module, args);
    },
    onAbort: (what) => post('abort', String(what)),
    onExit: (status) => {
      flushErrors();
      post('exit', status, workersStarted);
    },
  };
  if (wasmBinary) Module.wasmBinary = wasmBinary;
  if (!threads) {
    Module.noInitialRun = true;
    Module.wbRead = (size) => input.read(size);
    Module.wbKey = () => input.key();
  }
  self.WyszukiwanieBinarne(Module);
}

// What keeps the program from loading (its script or its .wasm missing or
// damaged, no memory for it) goes to the page, which ends the run.
self.addEventListener('unhandledrejection', (event) => {
  post('error', String(event.reason));
});

// What the worker does with each message from the page, by its name.
const kOnPageMessage = Object.freeze({
  start: (m) => {
    if (started) return;
    started = true;
    try {
      start(m.start);
    } catch (error) {
      post('error', String(error));
    }
  },
  input: (m) => input.give(m.input),
  end: () => input.end(),
  key: () => input.pressKey(),
});

self.onmessage = (event) => kOnPageMessage[nameOf(kToWorker, event.data)]?.(event.data);
