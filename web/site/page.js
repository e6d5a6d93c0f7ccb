// The page: a terminal on which the program runs as in a console, and the
// controls around it. Each run is a Run (run.js); the line discipline is
// line.js's; the page only passes keys, files and output between them.
import { LineDiscipline } from './line.js';
import { ProgressReader } from './progress.js';
import { Run } from './run.js';
import { openTerminal } from './terminal.js';
import { TerminalOutput } from './terminal-output.js';
import { keepOffline } from './offline.js';

// On a host without the isolation headers the page may reload here, once.
await keepOffline(document.getElementById('offline'));
const threads = self.crossOriginIsolated === true;

const statusLine = document.getElementById('status');
const progressLine = document.getElementById('progress');
const againButton = document.getElementById('again');
const fileInput = document.getElementById('file');
const stepsSwitch = document.getElementById('steps');
const terminalBox = document.getElementById('terminal');

// The run under way or last ended, and what belongs to it.
let run = null;
let line = null;
let progress = null;
let fromTerminal = false;  // else from a file
let inputEnded = false;    // Ctrl-D on an empty line

const term = openTerminal(terminalBox, (columns) => {
  if (run) run.resize(columns);
});
// Everything shown on the terminal goes through `output`, in order.
const output = new TerminalOutput(term);
const threadsNotice = threads
  ? 'Sortowanie na ' + (navigator.hardwareConcurrency || 1) + ' watkach.'
  : 'Strona nie jest izolowana (brak naglowkow Cross-Origin-Opener-Policy ' +
    'i Cross-Origin-Embedder-Policy): program dziala na jednym watku.';
statusLine.textContent = threadsNotice;

const pausing = () => run !== null && run.pausing();

// Tests ask for their hooks in the page's address; no one else pays for
// them.
const watcher = new URLSearchParams(location.search).has('test')
  ? (await import('./test-hooks.js')).installTestHooks({ threads, term, output, pausing })
  : null;

// The program's arguments, as on a command line: a switch on the page adds
// its option here.
function programArguments() {
  const args = [];
  if (stepsSwitch.checked) args.push('--kroki');
  return args;
}

function ended(what) {
  progressLine.textContent = '';
  output.write('\r\n[' + what + ' Enter albo przycisk "Uruchom ponownie" ' +
               'uruchamia go znowu.]\r\n');
  againButton.disabled = false;
}

function finish(status, workers) {
  watcher?.finished(status, workers);
  ended('Program zakonczyl dzialanie, kod wyjscia ' + status + '.');
}

// A message from the browser, shown on the terminal: no control bytes.
const printable = (text) => String(text).replace(/[\x00-\x1f\x7f]/g, ' ');

const listener = {
  out(bytes, at) {
    watcher?.out(bytes, at);
    output.write(bytes);
  },
  err(bytes) {
    watcher?.err(bytes);
    output.write(bytes);
    const text = progress.feed(bytes);
    if (text !== null) {
      progressLine.textContent = text;
      if (text) watcher?.progress(text);
    }
  },
  exit: finish,
  abort(what) {
    statusLine.textContent = 'Błąd programu: ' + printable(what);
    output.write('\r\n[Blad programu: ' + printable(what) + ']');
  },
  // The program could not be loaded (a file missing or damaged, no memory)
  // or its worker failed: the run is over, and may be started again.
  error(message) {
    statusLine.textContent = 'Błąd programu: ' + printable(message);
    watcher?.finished(null, 0);
    ended('Blad programu: ' + printable(message) + '.');
  },
};

// A run of the program: with `file` (a Blob), its bytes are the standard
// input, as `< file`; otherwise the terminal is.
function start(file) {
  if (run && run.running) run.stop();
  output.reset();
  progressLine.textContent = '';
  statusLine.textContent = threadsNotice;
  againButton.disabled = true;
  watcher?.started();
  line = new LineDiscipline();
  progress = new ProgressReader();
  fromTerminal = !file;
  inputEnded = false;
  run = new Run({ threads, args: programArguments(), terminal: !file,
                  columns: term.cols }, listener);
  if (file) run.giveFile(file);
  term.focus();
}

term.onData((data) => {
  if (!run || !run.running) {
    if (data.includes('\r')) start(null);
    return;
  }
  if (run.pausing()) {
    line.clear();
    run.pressKey();
    return;
  }
  if (!fromTerminal || inputEnded) return;
  const typed = line.feed(data);
  output.write(typed.echo);
  if (typed.input) run.give(new TextEncoder().encode(typed.input));
  if (typed.interrupt) {
    run.stop();
    finish(130, 0);
  } else if (typed.ended) {
    inputEnded = true;
    run.end();
  }
});

fileInput.addEventListener('change', () => {
  if (fileInput.files.length > 0) start(fileInput.files[0]);
  fileInput.value = '';
});
againButton.addEventListener('click', () => start(null));
terminalBox.addEventListener('dragover', (event) => event.preventDefault());
terminalBox.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length > 0) {
    start(event.dataTransfer.files[0]);
  }
});

start(null);
