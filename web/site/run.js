// A run of the program: its worker (program-worker.js), and the input the
// page hands it along one of two paths behind one interface:
//   give(bytes), end()   standard input, and its end;
//   held()               bytes given that the program has not read yet;
//   onRead               called when the program has read some;
//   pausing(), pressKey() the program's pause, and the key that ends it;
//   resize(columns)       the terminal's width;
//   handle(name, m)       a message from the worker meant for the path;
//   stop()                the run is over: nothing more is handed over.
import { Field, kFields, kRing } from './host.js';
import { programFiles, programWorker } from './program-files.js';
import { kFromWorker, kToWorker, message, nameOf } from './worker-messages.js';

// A file is read in pieces of this size, each when the program has nearly
// read the ones before: a file of any size, held whole, could take more
// memory than the tab has.
const kPiece = 1 << 20;

// With threads: input goes straight into the program's shared memory (a
// ring), and each event bumps the signal its thread waits on.
class SharedMemoryInput {
  constructor() {
    this.fields = null;  // null until the program sends its memory
    this.ring = null;
    this.pending = [];   // input the ring has had no room for yet
    this.pendingBytes = 0;
    this.ending = false;
    this.stopped = false;
    this.onRead = () => {};
  }

  held() {
    return this.pendingBytes;
  }

  handle(name, m) {
    if (name !== 'memory') return false;
    this.fields = new Int32Array(m.memory, m.host, kFields);
    this.ring = new Uint8Array(m.memory, m.host + kRing,
                               this.fields[Field.ringSize]);
    this.pump();
    return true;
  }

  give(bytes) {
    this.pending.push(bytes);
    this.pendingBytes += bytes.length;
    this.pump();
  }

  end() {
    this.ending = true;
    this.pump();
  }

  pausing() {
    return this.fields !== null && Atomics.load(this.fields, Field.pausing) !== 0;
  }

  pressKey() {
    Atomics.add(this.fields, Field.keys, 1);
    this.signal();
  }

  resize(columns) {
    if (this.fields) Atomics.store(this.fields, Field.columns, columns);
  }

  stop() {
    this.stopped = true;
  }

  signal() {
    Atomics.add(this.fields, Field.signal, 1);
    Atomics.notify(this.fields, Field.signal);
  }

  // As much input as the ring has room for; the rest when the program has
  // read on.
  pump() {
    if (this.stopped || !this.fields) return;
    const f = this.fields;
    const size = this.ring.length;
    while (this.pending.length > 0) {
      const written = Atomics.load(f, Field.written);
      const room = size - ((written - Atomics.load(f, Field.taken)) >>> 0);
      if (room === 0) break;
      const chunk = this.pending[0];
      const now = Math.min(room, chunk.length, size - (written % size));
      this.ring.set(chunk.subarray(0, now), written % size);
      Atomics.store(f, Field.written, (written + now) >>> 0);
      this.pending[0] = chunk.subarray(now);
      if (this.pending[0].length === 0) this.pending.shift();
      this.pendingBytes -= now;
      this.signal();
      this.onRead();
    }
    if (this.pending.length > 0) {
      setTimeout(() => this.pump(), 1);
    } else if (this.ending) {
      Atomics.store(f, Field.ended, 1);
      this.signal();
    }
  }
}

// On one thread: input goes to the worker as messages, which settle the
// promises the program awaits.
class MessageInput {
  constructor(worker) {
    this.worker = worker;
    this.waiting = false;  // the worker said the program pauses
    this.given = 0;        // bytes sent, and those the worker says are read
    this.taken = 0;
    this.onRead = () => {};
  }

  handle(name, m) {
    if (name === 'taken') {
      this.taken = m.taken;
      this.onRead();
      return true;
    }
    if (name !== 'pausing') return false;
    this.waiting = true;
    return true;
  }

  held() {
    return this.given - this.taken;
  }

  give(bytes) {
    this.given += bytes.length;
    // A piece of its own is handed over, not copied: the page keeps none.
    const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength;
    this.worker.postMessage(message(kToWorker, 'input', bytes), whole ? [bytes.buffer] : []);
  }

  end() {
    this.worker.postMessage(message(kToWorker, 'end', true));
  }

  pausing() {
    return this.waiting;
  }

  pressKey() {
    this.waiting = false;
    this.worker.postMessage(message(kToWorker, 'key', true));
  }

  resize() {}  // the width is read once, at the start

  stop() {}
}

// What a run does with each message from its worker that is not its
// input path's, by the message's name.
const kOnWorkerMessage = Object.freeze({
  out: (run, m) => run.listener.out(m.out, m.at),
  err: (run, m) => run.listener.err(m.err),
  steps: (run, m) => run.listener.steps(m.steps),
  log: (run, m) => console.log(m.log),
  warn: (run, m) => console.warn(m.warn),
  exit: (run, m) => {
    run.stop();
    run.listener.exit(m.exit, m.workers);
  },
  error: (run, m) => run.failed(m.error),
  abort: (run, m) => {
    run.stop();
    if (!run.listener.abort(m.abort)) run.listener.exit(134, 0);
  },
});

// Starts the program with `args`. `terminal`: whether its standard input is
// the terminal (else a file the page gives). `listener` hears of it:
//   out(bytes, at)  standard output, and when it was written (the worker's
//                   clock);
//   err(bytes)      standard error;
//   exit(status, workers)  its end, and how many threads it started;
//   abort(what)     the module's abort, before the exit with 134; true
//                   when the listener started another run instead, and
//                   then no exit follows;
//   error(message)  the program could not be loaded, or its worker failed:
//                   the run is over.
//   steps(text)     a batch of the step records (--kroki), whole JSON lines.
export class Run {
  constructor({ threads, args, terminal, columns }, listener) {
    this.running = true;
    this.mostHeld = 0;  // the most input bytes given and not yet read, at once
    this.listener = listener;
    this.worker = programWorker();
    this.input = threads ? new SharedMemoryInput() : new MessageInput(this.worker);
    this.worker.onmessage = (event) => this.handleWorkerMessage(event.data);
    // A script the worker cannot load gives an event with no message.
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.failed(event.message || 'nie udalo sie wczytac programu');
    };
    this.worker.postMessage(message(kToWorker, 'start', {
      build: threads ? 'threads' : 'single',
      ...programFiles(threads ? 'threads' : 'single'),
      args,
      // Host's fields the program reads from its start.
      fields: [[Field.columns, columns],
               [Field.inputIsTerminal, terminal ? 1 : 0],
               [Field.errorsOnTerminal, 1]],  // standard error shows there
    }));
  }

  give(bytes) {
    if (this.running && bytes.length > 0) {
      this.input.give(bytes);
      this.mostHeld = Math.max(this.mostHeld, this.input.held());
    }
  }

  // A file (a Blob) as the whole of the input, read piece by piece as the
  // program reads on, and never more than two pieces ahead of it.
  async giveFile(file) {
    try {
      for (let at = 0; at < file.size && this.running; at += kPiece) {
        while (this.running && this.input.held() >= kPiece) {
          await new Promise((resolve) => { this.input.onRead = resolve; });
        }
        const piece = new Uint8Array(await file.slice(at, at + kPiece).arrayBuffer());
        this.give(piece);
      }
      this.end();
    } catch (error) {
      this.failed('nie mozna odczytac pliku: ' + error.message);
    }
  }

  end() {
    if (this.running) this.input.end();
  }

  pausing() {
    return this.running && this.input.pausing();
  }

  pressKey() {
    if (this.running) this.input.pressKey();
  }

  resize(columns) {
    this.input.resize(columns);
  }

  // Ends the program where it is; the listener hears nothing more.
  stop() {
    this.running = false;
    this.input.stop();
    this.worker.terminate();
  }

  failed(message) {
    if (!this.running) return;
    this.stop();
    this.listener.error(message);
  }

  handleWorkerMessage(m) {
    if (!this.running) return;
    const name = nameOf(kFromWorker, m);
    if (!this.input.handle(name, m)) kOnWorkerMessage[name]?.(this, m);
  }
}
