// What the page's tests read, as `wbPage`: the program's standard output and
// error byte for byte, beside what the terminal shows. The page loads this
// only when its address asks for it (?test): keeping the whole output costs
// as much memory again as a full table's listing.
import { screenLines } from './terminal.js';

function bytesToText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

// Returns the watcher the page tells of each run's events.
export function installTestHooks({ threads, term, output, pausing, mostHeld, abortRun,
                                   failRun, startRead }) {
  const page = {
    // Whether runs take the threaded build now: a failed threaded start
    // turns it off.
    get threads() { return threads(); },
    runs: 0,
    running: false,
    // The exit status; null while running, or when the program could not
    // be loaded.
    status: null,
    workers: 0,
    out: '',
    err: '',
    // When each piece of standard output was written (the worker's clock)
    // and its size: web/tools/bench.mjs times the sort between two of them.
    writes: [],
    pausing,
    // The most bytes of a file given to the run and not yet read, at once.
    mostHeld,
    progress: [],  // every progress text shown in this run
    steps: '',     // the step records the program sent, as sent
    screen: () => screenLines(term),
    columns: () => term.cols,
    // A paste into the terminal, as the browser's would be.
    paste: (text) => term.paste(text),
    // The run under way aborts as the module does (out of memory, say),
    // with the module's words.
    abortRun,
    // The run under way fails as its worker does when it errs, with its
    // words.
    failRun,
    // Whether the page has read the start of the run's input for its link:
    // once it has and the run is over, the link is what it stays.
    startRead,
    // Whether the terminal shows everything written to it so far.
    drawn: () => output.idle,
  };
  globalThis.wbPage = page;
  // web/tools/stress.mjs's runs with no driver attached: the page drives
  // itself from the tool's server.
  const stress = new URLSearchParams(location.search).get('stress');
  if (stress) import('./stress-hooks.js').then((hooks) => hooks.drive(page, stress));
  return {
    started() {
      page.runs += 1;
      page.running = true;
      page.status = null;
      page.out = '';
      page.err = '';
      page.writes = [];
      page.progress = [];
      page.steps = '';
    },
    steps(text) {
      page.steps += text;
    },
    out(bytes, at) {
      page.writes.push([at, bytes.length]);
      page.out += bytesToText(bytes);
    },
    err(bytes) {
      page.err += bytesToText(bytes);
    },
    progress(text) {
      page.progress.push(text);
    },
    finished(status, workers) {
      page.running = false;
      page.status = status;
      page.workers = workers;
    },
  };
}
