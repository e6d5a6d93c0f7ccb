// The messages between a run (run.js) and its worker (program-worker.js),
// written once. Each is an object whose first key names it, its other
// fields after it in the order below. Both sides make them with `message`
// and tell them apart with `nameOf`; web/test/worker-messages.test.mjs runs
// the two sides together.
//
// The worker is a classic script (the program's glue is one), so the
// build puts this module inside it (web/tools/classic-worker.mjs).

// To the worker.
export const kToWorker = Object.freeze({
  start: Object.freeze(['start']),  // the run's start: kStart's fields
  input: Object.freeze(['input']),  // standard input's next bytes (one thread)
  end: Object.freeze(['end']),      // standard input has ended: true
  key: Object.freeze(['key']),      // a key for the pause: true
});

// What `start` holds: `build` ('threads' or 'single'), `args` (the
// program's arguments), `fields` ([word, value] pairs of host.js's words
// to set before main starts), and `script` (the build's script, its other
// files beside it) or `wasmBinary` (the module's bytes, in the page of one
// file, whose worker came with the script inside).
export const kStart = Object.freeze(['build', 'script', 'wasmBinary', 'args', 'fields']);

// From the worker.
export const kFromWorker = Object.freeze({
  memory: Object.freeze(['memory', 'host']),  // threads: the module's memory, Host's address
  taken: Object.freeze(['taken']),            // one thread: input bytes read, in all
  pausing: Object.freeze(['pausing']),        // one thread: the program waits for a key: true
  out: Object.freeze(['out', 'at']),          // standard output's bytes, and the worker's clock
  err: Object.freeze(['err']),                // standard error's bytes
  steps: Object.freeze(['steps']),            // a batch of step records, whole JSON lines
  log: Object.freeze(['log']),                // the module's own print, for the console
  warn: Object.freeze(['warn']),              // the module's own printErr: its warnings
  exit: Object.freeze(['exit', 'workers']),   // the status, and the threads it started
  abort: Object.freeze(['abort']),            // the module's abort, as text
  error: Object.freeze(['error']),            // the program could not be loaded
});

// Message `name` of `kind` (kToWorker or kFromWorker) with its fields'
// values in order.
export function message(kind, name, ...values) {
  const keys = Object.hasOwn(kind, name) ? kind[name] : null;
  if (!keys || keys.length !== values.length) {
    throw new Error(`no message ${name} with ${values.length} fields`);
  }
  return Object.fromEntries(keys.map((key, i) => [key, values[i]]));
}

// The name of a message of `kind` received, or null when it is none: its
// keys must be the name's, in order.
export function nameOf(kind, data) {
  if (typeof data !== 'object' || data === null) return null;
  const keys = Object.keys(data);
  const name = keys[0];
  const want = Object.hasOwn(kind, name) ? kind[name] : null;
  if (!want || want.length !== keys.length || !want.every((key, i) => keys[i] === key)) return null;
  return name;
}
