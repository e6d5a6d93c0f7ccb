// The plot's runs: the real program in a worker of its own (run.js's Run,
// as the terminal's runs), given a table as a file and run with --kroki,
// and its sortEnd and result records read back. A threaded run that fails
// before the program has said anything, or aborts part way (out of memory,
// say), is run again on one thread, which needs far less, and so is every
// later run, as the page's own runs do.
import { Run } from '../run.js';
import { ProgressReader } from '../progress.js';
import { CostRecords } from './points.js';

const printable = (text) => String(text).replace(/[\x00-\x1f\x7f]/g, ' ');

export class CostRuns {
  // `threads`: whether the page runs its program on threads now; `start`
  // makes a run (run.js's Run, or a stand-in).
  constructor(threads, start = (options, listener) => new Run(options, listener)) {
    this.threads = threads;
    this.start = start;
    this.withoutThreads = null;  // why the plot's runs went on one thread
    this.ending = null;  // ends the run under way
  }

  // One run of `input` (a Blob). Resolves to { point } or { fault }, never
  // rejects; `onProgress(text)` hears the program's progress line ('' when
  // it is gone).
  async measure(input, onProgress) {
    const threads = this.threads() && this.withoutThreads === null;
    const outcome = await this.once(input, threads, onProgress);
    if (!threads || !(outcome.unheard || outcome.aborted)) return outcome;
    this.withoutThreads = (outcome.unheard ? 'wersja programu na wiele rdzeni nie uruchomiła się ('
                                           : 'wersja programu na wiele rdzeni przerwała pracę (') +
                          outcome.fault + ')';
    return this.once(input, false, onProgress);
  }

  // Ends the run under way; its measure resolves with a fault.
  stop() {
    this.ending?.({ fault: 'przerwano' });
  }

  once(input, threads, onProgress) {
    return new Promise((resolve) => {
      const records = new CostRecords();
      const progress = new ProgressReader();
      let heard = false;
      let done = false;
      let run = null;
      const finish = (outcome) => {
        if (done) return;
        done = true;
        run?.stop();
        this.ending = null;
        onProgress('');
        resolve(outcome);
      };
      const failed = (what) => finish({ fault: printable(what), unheard: !heard });
      const listener = {
        out() {
          heard = true;
        },
        err(bytes) {
          heard = true;
          const text = progress.feed(bytes);
          if (text !== null) onProgress(text);
        },
        steps(text) {
          heard = true;
          try {
            records.feed(text);
          } catch (error) {
            failed('zapis kroku nieczytelny: ' + error.message);
          }
        },
        // Given a file, the program ends by itself after its answer: ended
        // so, its threads have ended as they do after any run.
        exit(status) {
          const point = records.point();
          if (status === 0 && point) finish({ point });
          else failed('program zakończył działanie bez wyniku, kod wyjścia ' + status);
        },
        // The run is over: no exit follows.
        abort(what) {
          finish({ fault: printable(what), unheard: !heard, aborted: true });
          return true;
        },
        error: failed,
      };
      // A browser that refuses the run's worker throws here.
      try {
        run = this.start({ threads, args: ['--kroki'], terminal: false, columns: 80 }, listener);
      } catch (error) {
        failed(error.message || error);
        return;
      }
      this.ending = finish;
      run.giveFile(input);
    });
  }
}
