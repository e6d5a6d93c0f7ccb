// The page: a terminal on which the program runs as in a console. Each run
// is a worker (program-worker.js); the line discipline is line.js's; the
// page only passes keys, input and output between them.
'use strict';

// The program's arguments, as on a command line: a switch on the page adds
// its option here.
function programArguments() {
  const args = [];
  if (document.getElementById('steps').checked) args.push('--kroki');
  return args;
}

const threads = self.crossOriginIsolated === true;
const build = threads ? 'threads' : 'single';

const term = new Terminal({
  convertEol: true,          // the program ends lines with LF alone
  screenReaderMode: true,    // the dialogue's text in the accessibility tree
  cursorBlink: true,
  scrollback: 5000,
  fontFamily: 'monospace',
});
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
term.open(document.getElementById('terminal'));
fit.fit();
// Tab leaves the terminal for the page's buttons, as on any page.
term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');

const statusLine = document.getElementById('status');
const progressLine = document.getElementById('progress');
const againButton = document.getElementById('again');
const fileInput = document.getElementById('file');
statusLine.textContent = threads
  ? 'Sortowanie na ' + (navigator.hardwareConcurrency || 1) + ' watkach.'
  : 'Strona nie jest izolowana (brak naglowkow Cross-Origin-Opener-Policy ' +
    'i Cross-Origin-Embedder-Policy): program dziala na jednym watku.';

// What the tests read: the program's standard output and error byte for
// byte, beside what the terminal shows.
const page = {
  threads,
  runs: 0,
  running: false,
  status: null,
  workers: 0,
  out: '',
  err: '',
  // When each piece of standard output was written (the worker's clock)
  // and its size: web/bench.js times the sort between two of them.
  writes: [],
  pausing: () => pausing(),
  progress: [],  // every progress text shown
  // The terminal's screen, a string per line without trailing blanks.
  screen: () => {
    const buffer = term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) {
      lines.push(buffer.getLine(i).translateToString(true));
    }
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  },
};
self.wbPage = page;

let run = null;

function bytesToText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

// Threads: the program's shared fields (console-web.cc's Host).
function signal() {
  Atomics.add(run.fields, 0, 1);
  Atomics.notify(run.fields, 0);
}

function pausing() {
  if (!run || !run.running) return false;
  if (run.fields) return Atomics.load(run.fields, 4) !== 0;
  return run.pausing;
}

// Threads: as much input as the ring has room for; the rest when the
// program has read on.
function pump() {
  if (!run || !run.fields) return;
  const f = run.fields;
  const size = run.ring.length;
  while (run.pending.length > 0) {
    const written = Atomics.load(f, 1);
    const room = size - ((written - Atomics.load(f, 2)) >>> 0);
    if (room === 0) break;
    const chunk = run.pending[0];
    const now = Math.min(room, chunk.length, size - (written % size));
    run.ring.set(chunk.subarray(0, now), written % size);
    Atomics.store(f, 1, (written + now) >>> 0);
    run.pending[0] = chunk.subarray(now);
    if (run.pending[0].length === 0) run.pending.shift();
    signal();
  }
  if (run.pending.length > 0) {
    setTimeout(pump, 1);
  } else if (run.ending) {
    Atomics.store(f, 3, 1);
    signal();
  }
}

function give(bytes) {
  if (bytes.length === 0) return;
  if (run.fields || run.waitingForMemory) {
    run.pending.push(bytes);
    pump();
  } else {
    run.worker.postMessage({ input: bytes });
  }
}

function endInput() {
  if (run.fields || run.waitingForMemory) {
    run.ending = true;
    pump();
  } else {
    run.worker.postMessage({ end: true });
  }
}

function pressKey() {
  run.line.clear();
  if (run.fields) {
    Atomics.add(run.fields, 5, 1);
    signal();
  } else {
    run.pausing = false;
    run.worker.postMessage({ key: true });
  }
}

function showProgress(bytes) {
  for (const c of bytes) {
    if (c === 13) {
      run.progress = '';
    } else if (c === 10) {
      run.progress = null;
    } else if (run.progress !== null) {
      run.progress += String.fromCharCode(c);
    }
  }
  if (run.progress !== null) {
    // The terminal's own erase goes to the terminal, not beside it.
    const text = run.progress.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '').trim();
    progressLine.textContent = text;
    if (text) page.progress.push(text);
  }
}

function finish(status, workers) {
  run.running = false;
  run.worker.terminate();
  page.running = false;
  page.status = status;
  page.workers = workers;
  progressLine.textContent = '';
  term.write('\r\n[Program zakonczyl dzialanie, kod wyjscia ' + status +
             '. Enter albo przycisk "Uruchom ponownie" uruchamia go znowu.]\r\n');
  againButton.disabled = false;
}

// A run of the program: with `file`, its bytes are the standard input, as
// `< file`; otherwise the terminal is.
function start(file) {
  if (run && run.running) run.worker.terminate();
  term.reset();
  progressLine.textContent = '';
  againButton.disabled = true;
  page.runs += 1;
  page.running = true;
  page.status = null;
  page.out = '';
  page.err = '';
  page.writes = [];
  run = {
    worker: new Worker('program-worker.js'),
    running: true,
    terminal: !file,
    line: new LineDiscipline(),
    pending: [],
    ending: false,
    waitingForMemory: threads,
    fields: null,
    ring: null,
    pausing: false,
    progress: null,
  };
  const current = run;
  current.worker.onmessage = (event) => {
    if (run !== current) return;
    const m = event.data;
    if (m.out) {
      page.writes.push([m.at, m.out.length]);
      page.out += bytesToText(m.out);
      term.write(m.out);
    } else if (m.err) {
      page.err += bytesToText(m.err);
      term.write(m.err);
      showProgress(m.err);
    } else if (m.memory) {
      run.fields = new Int32Array(m.memory, m.host, 10);
      run.ring = new Uint8Array(m.memory, m.host + 40, run.fields[9]);
      run.waitingForMemory = false;
      pump();
    } else if (m.pausing) {
      run.pausing = true;
    } else if (m.log) {
      console.log(m.log);
    } else if ('exit' in m) {
      finish(m.exit, m.workers);
    } else if (m.abort) {
      term.write('\r\n[Blad programu: ' + m.abort + ']');
      finish(134, 0);
    }
  };
  current.worker.onerror = (event) => {
    statusLine.textContent = 'Blad programu: ' + event.message;
  };
  current.worker.postMessage({
    start: { build, args: programArguments(), terminal: !file,
             columns: term.cols },
  });
  if (file) {
    give(file);
    endInput();
  }
  term.focus();
}

term.onData((data) => {
  if (!run || !run.running) {
    if (data.includes('\r')) start(null);
    return;
  }
  if (pausing()) {
    pressKey();
    return;
  }
  if (!run.terminal || run.ended) return;
  const typed = run.line.feed(data);
  term.write(typed.echo);
  if (typed.input) give(new TextEncoder().encode(typed.input));
  if (typed.interrupt) {
    run.worker.terminate();
    finish(130, 0);
  } else if (typed.ended) {
    run.ended = true;
    endInput();
  }
});

window.addEventListener('resize', () => {
  fit.fit();
  if (run && run.fields) Atomics.store(run.fields, 6, term.cols);
});

async function startWithFile(file) {
  start(new Uint8Array(await file.arrayBuffer()));
}

fileInput.addEventListener('change', () => {
  if (fileInput.files.length > 0) startWithFile(fileInput.files[0]);
  fileInput.value = '';
});
againButton.addEventListener('click', () => start(null));
const dropZone = document.getElementById('terminal');
dropZone.addEventListener('dragover', (event) => event.preventDefault());
dropZone.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length > 0) {
    startWithFile(event.dataTransfer.files[0]);
  }
});

start(null);
