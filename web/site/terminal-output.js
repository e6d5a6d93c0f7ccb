// What the page writes on its terminal goes through here, so that the
// terminal draws no more than it can keep. A full table's listing is one
// line of about 12 MB: drawn whole, it kept the page busy long after the
// program had ended, and the work grew from run to run. Instead, one write
// is under way at a time; what comes meanwhile waits, and of a long run of
// plain text only the rows the scrollback can still hold are drawn. The
// screen ends the same: the rows left out would have scrolled away.

// Printable ASCII: one column each, so that rows can be counted.
const isPlain = (c) => c >= 0x20 && c <= 0x7e;
const kLineFeed = 0x0a;  // with convertEol, a new row at column 0

// Of `bytes`, what leaves a terminal `columns` wide that keeps `rows` rows
// (scrollback and screen) as writing all of them would. Rows are dropped
// only from stretches of plain text and line feeds, where they can be
// counted; anything else (escape sequences, tabs, other characters) is
// kept as it is. Returns `bytes` itself when nothing can go.
export function trimToRows(bytes, columns, rows) {
  // Whatever follows the last row the terminal keeps must fill at least
  // this many rows for the text before it to be gone; two spare.
  const needed = rows + 2;
  if (bytes.length < needed * columns) return bytes;
  const parts = [];  // [start, from, newline]: what to drop, from the end
  let end = bytes.length;
  // Stretches from the end, each [start, end) of plain text and line feeds.
  while (end > 0) {
    let start = end;
    while (start > 0 && (isPlain(bytes[start - 1]) || bytes[start - 1] === kLineFeed)) {
      --start;
    }
    const cut = cutPoint(bytes, start, end, columns, needed);
    if (cut !== null) parts.push([start, cut.from, cut.newline]);
    end = start;
    while (end > 0 && !isPlain(bytes[end - 1]) && bytes[end - 1] !== kLineFeed) --end;
  }
  if (parts.length === 0) return bytes;
  parts.reverse();
  const pieces = [];
  let kept = 0;
  for (const [start, from, newline] of parts) {
    pieces.push(bytes.subarray(kept, start));
    if (newline) pieces.push(Uint8Array.of(kLineFeed));
    kept = from;
  }
  pieces.push(bytes.subarray(kept));
  return concatenate(pieces);
}

// In the stretch [start, end): the latest point from which the rest of it
// fills at least `needed` rows, and at which a row begins, so that text
// before it can go. Rows are counted from the end, line by line; the first
// line's starting column is not known, and its rows are counted as if it
// started at column 0 (it can only fill more). Returns null when the
// stretch fills fewer rows, or { from, newline }: drop [start, from), and
// put a line feed instead when `from` starts a later line than the first,
// so that the text from it still begins at column 0.
function cutPoint(bytes, start, end, columns, needed) {
  if (end - start < needed * columns) return null;
  let rows = 0;
  let lineEnd = end;
  for (;;) {
    let lineStart = lineEnd;
    while (lineStart > start && bytes[lineStart - 1] !== kLineFeed) --lineStart;
    const length = lineEnd - lineStart;
    const lineRows = Math.max(1, Math.ceil(length / columns));
    if (rows + lineRows >= needed) {
      // The latest row start in this line with enough rows from it on.
      const rowsHere = needed - rows;  // of this line's rows, from its end
      const from = lineStart + (lineRows - rowsHere) * columns;
      if (from <= start) return null;
      return { from, newline: lineStart > start };
    }
    rows += lineRows;
    if (lineStart === start) return null;
    lineEnd = lineStart - 1;  // before the line feed
  }
}

// Stands in the queue where the terminal is to be reset: xterm.js goes on
// with a write it has begun even after a reset, so the reset waits for it.
const kReset = Symbol('reset');

export class TerminalOutput {
  constructor(term) {
    this.term = term;
    this.queue = [];  // byte arrays, and kReset
    this.writing = false;
    this.idleWaiters = [];
  }

  // Bytes as the program wrote them, or the page's own text.
  write(data) {
    if (typeof data === 'string') data = new TextEncoder().encode(data);
    if (data.length === 0) return;
    this.queue.push(data);
    this.flush();
  }

  // Whether everything written so far is on the terminal.
  get idle() {
    return !this.writing && this.queue.length === 0;
  }

  // A clean terminal for the next run: what still waits is dropped.
  reset() {
    this.queue = [kReset];
    this.flush();
  }

  // Resolves when everything written so far is on the terminal.
  drained() {
    if (this.idle) return Promise.resolve();
    return new Promise((resolve) => this.idleWaiters.push(resolve));
  }

  flush() {
    if (this.writing) return;
    while (this.queue[0] === kReset) {
      this.queue.shift();
      this.clear();
    }
    if (this.queue.length === 0) {
      for (const resolve of this.idleWaiters.splice(0)) resolve();
      return;
    }
    let end = this.queue.indexOf(kReset);
    if (end < 0) end = this.queue.length;
    const pieces = this.queue.splice(0, end);
    const term = this.term;
    const bytes = trimToRows(pieces.length === 1 ? pieces[0] : concatenate(pieces),
                             term.cols, term.rows + term.options.scrollback);
    // More than a screenful at once is not for reading out: xterm.js's
    // screen reader mode would add every character of it to its live
    // region (and rewrite the region's whole text at every frame). The
    // screen's rows are in the accessibility tree all the same, made
    // afresh when the mode comes back.
    const quiet = term.options.screenReaderMode && bytes.length > term.rows * term.cols;
    if (quiet) term.options.screenReaderMode = false;
    this.writing = true;
    term.write(bytes, () => {
      if (quiet) term.options.screenReaderMode = true;
      this.writing = false;
      this.flush();
    });
  }

  clear() {
    const term = this.term;
    term.reset();
    // The screen reader's live region keeps what it has not read out until
    // a key is pressed, and runs from a file press none: it would grow with
    // every run. It starts afresh with the accessibility tree.
    if (term.options.screenReaderMode) {
      term.options.screenReaderMode = false;
      term.options.screenReaderMode = true;
    }
  }
}

function concatenate(list) {
  let size = 0;
  for (const piece of list) size += piece.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (const piece of list) {
    out.set(piece, at);
    at += piece.length;
  }
  return out;
}
