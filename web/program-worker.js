// One run of the program. The page starts a worker like this one for each
// run and ends it to stop one. With threads the module runs main on a
// thread of its own and the page writes input straight into the module's
// shared memory; without them, input comes here as messages.
'use strict';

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

let started = false;
const pending = [];  // without threads: input not yet read
let ended = false;
let reader = null;   // without threads: a read waiting for input
let keyWaiter = null;
let errors = [];

function flushErrors() {
  if (errors.length === 0) return;
  postMessage({ err: Uint8Array.from(errors) });
  errors = [];
}

function serveRead() {
  if (!reader) return;
  if (pending.length === 0 && !ended) return;
  const { size, resolve } = reader;
  reader = null;
  if (pending.length === 0) {
    resolve(new Uint8Array(0));
    return;
  }
  const first = pending[0];
  if (first.length <= size) {
    pending.shift();
    resolve(first);
  } else {
    pending[0] = first.subarray(size);
    resolve(first.subarray(0, size));
  }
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
  postMessage({ exit: status, workers: workersStarted });
}

function start({ build, args, terminal, columns }) {
  const base = new URL(build + '/', self.location.href).href;
  importScripts(base + 'wyszukiwanie_binarne.js');
  const threads = build === 'threads';
  const Module = {
    arguments: args,
    locateFile: (name) => base + name,
    mainScriptUrlOrBlob: base + 'wyszukiwanie_binarne.js',
    wbWrite: (bytes) => {
      flushErrors();
      postMessage({ out: bytes, at: performance.now() }, [bytes.buffer]);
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
    wbSteps: (text) => postMessage({ steps: text }),
    print: (text) => postMessage({ log: text }),
    printErr: (text) => postMessage({ log: text }),
    onRuntimeInitialized: () => {
      const host = Module._wb_web_host();
      const fields = new Uint32Array(Module.HEAPU8.buffer, host, 9);
      fields[6] = columns;
      fields[7] = terminal ? 1 : 0;
      fields[8] = 1;  // standard error shows on the terminal
      if (threads) postMessage({ memory: Module.HEAPU8.buffer, host });
      else runMain(Module, args);
    },
    onAbort: (what) => postMessage({ abort: String(what) }),
    onExit: (status) => {
      flushErrors();
      postMessage({ exit: status, workers: workersStarted });
    },
  };
  if (!threads) {
    Module.noInitialRun = true;
    Module.wbRead = (size) =>
      new Promise((resolve) => {
        reader = { size, resolve };
        serveRead();
      });
    Module.wbKey = () =>
      new Promise((resolve) => {
        pending.length = 0;  // keys typed before the prompt do not count
        keyWaiter = resolve;
        postMessage({ pausing: true });
      });
  }
  self.WyszukiwanieBinarne(Module);
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.start && !started) {
    started = true;
    start(message.start);
  } else if (message.input) {
    pending.push(message.input);
    serveRead();
  } else if (message.end) {
    ended = true;
    serveRead();
  } else if (message.key && keyWaiter) {
    const resolve = keyWaiter;
    keyWaiter = null;
    resolve();
  }
};
