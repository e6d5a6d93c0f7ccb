// The page: a terminal on which the program runs as in a console, and the
// controls around it. Each run is a Run (run.js); the line discipline is
// line.js's; the page only passes keys, files and output between them.
import { LineDiscipline } from './line.js';
import { ProgressReader } from './progress.js';
import { Run } from './run.js';
import { StepsPicture } from './steps/view.js';
import { CostPlot } from './growth/section.js';
import { kExamples, exampleInput, listedNumbers, readAddress, runData,
         whyNoRunData, writeAddress } from './examples.js';
import { ProgramMessages } from './program-messages.js';
import { openTerminal } from './terminal.js';
import { TerminalOutput } from './terminal-output.js';
import { TerminalMark } from './terminal-mark.js';
import { keepOffline } from './offline.js';
import { missingForProgram, missingForThreads } from './features.js';
import { kThreadsBuilt } from './program-files.js';
import { addRandomNumbers } from './random-numbers.js';
import { kOneCore, sortsOn } from './cores.js';
import { ShareLink } from './share.js';

// On a host without the isolation headers the page may reload here, once.
await keepOffline(document.getElementById('offline'));
// Why the program cannot run here at all, and why not on threads: null
// where nothing is missing. A threaded start that fails sets the second.
const missing = missingForProgram();
let withoutThreads = kThreadsBuilt ? missingForThreads()
                                   : 'ta strona ma tylko wersję programu na jeden rdzeń';
let threads = withoutThreads === null;

const statusLine = document.getElementById('status');
const progressLine = document.getElementById('progress');
const againButton = document.getElementById('again');
const fileInput = document.getElementById('file');
const stepsSwitch = document.getElementById('steps');
const terminalBox = document.getElementById('terminal');
const picture = new StepsPicture(document.getElementById('picture'));
const messages = new ProgramMessages(document.getElementById('messages'));
const share = new ShareLink(document.getElementById('toolbar'));
const stepsAgain = document.getElementById('steps-again');

// The run under way or last ended, and what belongs to it.
let run = null;
let line = null;
let progress = null;
let fromTerminal = false;  // else from a file
let inputEnded = false;    // Ctrl-D on an empty line
let typed = false;         // a key reached the run's input
let example = null;        // the example the run was given, for the address
let ownNumbers = false;    // the address holds the run's own numbers, not a link's
let inputFile = null;      // the file it was given, to start it again
let replay = null;         // keys for a new run to take as typed, once it has spoken
// After a threaded run aborted: its file, which Enter and the button run
// again on one thread (null: the terminal, as after any run).
let againFile = null;
// The start of the run's input and of its output, enough for a link to
// carry the run's numbers: 1,000 of up to 13 characters each.
const kKeptMost = 65536;
let given = null;          // { text, whole } of the input, once read
let unlinked = null;       // why the run that has answered is not in the link
let said = '';             // the output, up to kKeptMost
const latin1 = new TextDecoder('latin1');
const kSoughtPrompt = '\nPodaj liczbe do wyszukania:\n';

const term = openTerminal(terminalBox, (columns) => {
  if (run) run.resize(columns);
});
// Everything shown on the terminal goes through `output`, in order.
const output = new TerminalOutput(term, { wrap: true });
// The terminal marks the lines of the step the learner goes to.
const stepMark = new TerminalMark(term, terminalBox);
picture.onLearnerStep = (states, at) => stepMark.show(states, at);
// The program takes a thread for each CPU, 16 at most (threads-web.cc).
const kMostThreads = 16;
const threadsNotice = () => threads
  ? sortsOn(Math.min(navigator.hardwareConcurrency || 1, kMostThreads))
  : withoutThreads[0].toUpperCase() + withoutThreads.slice(1) + ': ' + kOneCore;
statusLine.textContent = missing ? '' : threadsNotice();
// The plot's runs take the program as the terminal's runs do now.
new CostPlot(document.getElementById('growth'), { threads: () => threads, missing });

const pausing = () => run !== null && run.pausing();
const mostHeld = () => (run ? run.mostHeld : 0);

// Tests ask for their hooks in the page's address; no one else pays for
// them.
const watcher = new URLSearchParams(location.search).has('test')
  ? (await import('./test-hooks.js')).installTestHooks({
      threads: () => threads, term, output, pausing, mostHeld,
      abortRun: (what) => run?.handleWorkerMessage({ abort: what }),
      failRun: (what) => run?.handleWorkerMessage({ error: what }),
      startRead: () => given !== null })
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
  const again = againFile ? 'uruchamia te same liczby na jednym rdzeniu procesora.'
                          : 'uruchamia go znowu.';
  output.write('\r\n[' + what + ' Enter albo przycisk „Uruchom ponownie” ' +
               again + ']\r\n');
  againButton.disabled = false;
}

// Enter after a run, or the button.
function startAgain() {
  start(againFile);
}

function finish(status, workers) {
  messages.ended();
  shareRun();
  watcher?.finished(status, workers);
  ended('Program zakończył działanie, kod wyjścia ' + status + '.');
}

// A message from the browser, shown on the terminal: no control bytes.
const printable = (text) => String(text).replace(/[\x00-\x1f\x7f]/g, ' ');

// Whether the run under way has written anything: a threaded run that
// fails before it has, failed to start.
let heard = false;

// The threaded build that does not start (a browser that refuses its
// memory or its workers) gives way to the one-thread build, once: the run
// starts again on one thread and says why.
function startedWithoutThreads(what) {
  if (!threads || heard) return false;
  // What the status said beside the cores (an address refused) stays.
  const notice = threadsNotice();
  const beside = statusLine.textContent.startsWith(notice)
    ? statusLine.textContent.slice(notice.length) : '';
  threads = false;
  withoutThreads = 'wersja programu na wiele rdzeni nie uruchomiła się (' + printable(what) + ')';
  start(inputFile, example);
  statusLine.textContent += beside;
  return true;
}

const listener = {
  out(bytes, at) {
    heard = true;
    watcher?.out(bytes, at);
    output.write(bytes);
    if (replay !== null && fromTerminal) {
      const keys = replay;
      replay = null;
      takeKeys(keys);
    }
    if (said.length < kKeptMost && example === null) {
      said += latin1.decode(bytes.subarray(0, kKeptMost - said.length));
      shareRun();
    }
  },
  err(bytes) {
    heard = true;
    watcher?.err(bytes);
    output.write(bytes);
    messages.feed(bytes);
    const text = progress.feed(bytes);
    if (text !== null) {
      progressLine.textContent = text;
      if (text) watcher?.progress(text);
    }
  },
  exit: finish,
  abort(what) {
    if (startedWithoutThreads(what)) return true;
    statusLine.textContent = 'Błąd programu: ' + printable(what);
    output.write('\r\n[Błąd programu: ' + printable(what) + ']');
    if (threads) {
      // A threaded run that aborts part way (out of memory, say) gives way
      // to one thread, which needs far less, from the next run on; a file's
      // numbers are offered again at once.
      threads = false;
      withoutThreads = 'wersja programu na wiele rdzeni przerwała pracę (' + printable(what) + ')';
      againFile = inputFile;
    }
    return false;
  },
  // The program could not be loaded (a file missing or damaged, no memory)
  // or its worker failed: the run is over, and may be started again.
  error(message) {
    if (startedWithoutThreads(message)) return;
    statusLine.textContent = 'Błąd programu: ' + printable(message);
    messages.ended();
    watcher?.finished(null, 0);
    ended('Błąd programu: ' + printable(message) + '.');
  },
  steps(text) {
    watcher?.steps(text);
    picture.feed(text);
  },
};

// A run of the program: with `file` (a Blob), its bytes are the standard
// input, as `< file`; otherwise the terminal is. `chosen`: the example it
// runs.
function start(file, chosen = null) {
  if (run && run.running) run.stop();
  if (missing) {
    statusLine.textContent = 'Program nie może działać w tej przeglądarce: ' + missing + '.';
    output.write('[' + statusLine.textContent + ']\r\n');
    watcher?.started();
    watcher?.finished(null, 0);
    return;
  }
  output.reset();
  messages.reset();
  progressLine.textContent = '';
  statusLine.textContent = threadsNotice();
  inputFile = file;
  againFile = null;
  replay = null;
  heard = false;
  againButton.disabled = true;
  stepsAgain.hidden = true;
  watcher?.started();
  line = new LineDiscipline();
  progress = new ProgressReader();
  fromTerminal = !file;
  inputEnded = false;
  typed = false;
  example = chosen;
  ownNumbers = false;
  said = '';
  unlinked = null;
  given = file ? null : { text: '', whole: true };
  keepAddress();
  picture.reset(stepsSwitch.checked);
  run = new Run({ threads, args: programArguments(), terminal: !file,
                  columns: term.cols }, listener);
  if (file) {
    run.giveFile(file);
    if (!chosen) readStart(file, run);
  }
  term.focus();
}

// The start of a file given, read beside the program, for its link.
async function readStart(file, itsRun) {
  const bytes = new Uint8Array(await file.slice(0, kKeptMost).arrayBuffer());
  if (run !== itsRun) return;
  given = { text: latin1.decode(bytes), whole: file.size <= kKeptMost };
  shareRun();
}

// A run of at most 1,000 numbers goes into the address once the program
// has answered, so that its link opens the same table: its numbers as the
// page reads its input, where the program's own listing agrees, and the
// one it looked for.
function shareRun() {
  if (example !== null || given === null) return;
  const prompt = said.indexOf(kSoughtPrompt);
  const answered = prompt >= 0 && said.includes('\n', prompt + kSoughtPrompt.length);
  const data = answered ? runData(given.text, given.whole) : null;
  const listed = data ? listedNumbers(said) : null;
  if (!data || !listed || listed.join() !== data.numbers.join()) {
    // Once the run has answered, or is over (its answer may lie past the
    // output kept), the link says why it holds none of it, where the
    // start kept of its input is why.
    if ((answered || !run.running) && unlinked === null) {
      unlinked = whyNoRunData(given.text, given.whole, answered);
      if (unlinked !== null) keepAddress();
    }
    return;
  }
  example = data;
  ownNumbers = true;
  keepAddress();
}

term.onData((data) => takeKeys(data));
function takeKeys(data) {
  if (!run || !run.running) {
    if (data.includes('\r')) startAgain();
    return;
  }
  if (run.pausing()) {
    line.clear();
    run.pressKey();
    return;
  }
  if (!fromTerminal || inputEnded) return;
  typed = true;
  // The program's listing pasted back, or a list from a spreadsheet.
  if (/[0-9],/.test(data)) messages.sayCommas();
  const keyed = line.feed(data);
  output.write(keyed.echo);
  if (given.text.length < kKeptMost) given.text += keyed.input;
  else given.whole = false;
  if (keyed.input) run.give(new TextEncoder().encode(keyed.input));
  if (keyed.interrupt) {
    run.stop();
    finish(130, 0);
  } else if (keyed.ended) {
    inputEnded = true;
    run.end();
  }
}

// The address says what the page shows: a shared link opens on it. Its
// history entry says when the numbers are a run's own (typed, or from a
// file), which a reload keeps and a link opened anew has not.
const kOwnNumbers = 'wyszukiwanie_binarne.own-numbers';
function keepAddress() {
  const fields = { steps: stepsSwitch.checked, ...example };
  const hash = writeAddress(fields);
  share.show(fields, unlinked);
  history.replaceState(ownNumbers ? kOwnNumbers : null, '',
                       location.pathname + location.search + (hash === '#' ? '' : hash));
}

// An example is there to be drawn: it turns the steps on, unless its link
// says kroki=0.
function startExample(numbers, sought, steps = true) {
  stepsSwitch.checked = steps;
  start(new Blob([exampleInput({ numbers, sought })]), { numbers, sought });
}

// An example chosen on the page is to be stepped through: the picture
// takes the keys, not the terminal.
function startExampleHere(numbers, sought) {
  startExample(numbers, sought);
  picture.focus();
}

// The switch applies at once to a run still waiting for its first input;
// else from the next run, as the picture says.
stepsSwitch.addEventListener('change', () => {
  if (run && run.running && fromTerminal && !typed) {
    start(null);
  } else {
    picture.setNextRunOn(stepsSwitch.checked);
    keepAddress();
    // Steps wanted for numbers already given: offered at once, rather
    // than a run to type them into again.
    stepsAgain.hidden = !(stepsSwitch.checked && run && !picture.on &&
                          (inputFile || (typed && given?.text)));
  }
});

// The same input again, now with the steps: the file, or the keys typed,
// which the new run takes as if typed anew (the rest may still be typed).
stepsAgain.querySelector('button').addEventListener('click', () => {
  if (inputFile) {
    start(inputFile, ownNumbers ? null : example);
  } else {
    const keys = given.text.replace(/\n/g, '\r');
    start(null);
    replay = keys;
  }
});

const examplesBox = document.getElementById('examples');
for (const { label, numbers, sought } of kExamples) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.addEventListener('click', () => startExampleHere(numbers, sought));
  examplesBox.appendChild(button);
}
addRandomNumbers(examplesBox, startExampleHere);

fileInput.addEventListener('change', () => {
  if (fileInput.files.length > 0) start(fileInput.files[0]);
  fileInput.value = '';
});
againButton.addEventListener('click', startAgain);
terminalBox.addEventListener('dragover', (event) => event.preventDefault());
terminalBox.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length > 0) {
    start(event.dataTransfer.files[0]);
  }
});

const address = readAddress(location.hash);
if (address.fault) {
  start(null);
  // After the start, which sets the status line anew.
  statusLine.textContent += ' Adres strony pominięty: ' + address.fault + '.';
} else {
  if (address.steps !== null) stepsSwitch.checked = address.steps;
  // A reload after a run of one's own starts at the terminal again, as a
  // console does: replayed from the address, that run would take the input
  // and leave typed keys unanswered.
  if (address.numbers && history.state !== kOwnNumbers) {
    startExample(address.numbers, address.sought, address.steps ?? true);
  } else {
    start(null);
  }
}
