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

// The rows above the cursor's that wrapAtSpaces keeps the ends of: at
// least this many, dropped in batches so that a listing's rows cost no
// more than a typed line's.
const kAboveMost = 4096;

// A line longer than the terminal is wide wraps at a space, as a reader
// breaks it, never inside a word or a number ("5096" left as "50" and
// "96"). Of `bytes`, written from `column` of a row whose last `word`
// bytes (before the cursor) are a word: the same text with a line end
// where a word would have been cut. A word begun on the row is written
// again on the next (back to its first column, the rest of the row
// erased), so a number typed key by key moves as a whole. A space that
// would begin a row is left out; a word as wide as the row is cut, as
// before. Escape sequences go through unread. `carry` is what one write
// leaves for the next, which the terminal's rows cannot tell: whether a
// space was left out where the row ended, so that a word typed after it
// begins the next row rather than joining the word before, and where
// each row of the line under way above the cursor's ended. The line
// editor's erase ("\b \b") leaves the word under way one shorter; at a
// full row's end it takes the row's own last character, and at the start
// of a row the line's last character on the row above.
export function wrapAtSpaces(bytes, columns, column = 0, word = new Uint8Array(0),
                             carry = { spaceAtEnd: false, above: [] }) {
  const out = [];
  let col = column;
  const width = (list) => list.filter((b) => b < 0x80 || b >= 0xc0).length;
  let start = column - width(Array.from(word));  // where the word under way began
  let letters = Array.from(word);
  let spaceAtEnd = carry.spaceAtEnd;  // a space left out where a row ended
  // The line's rows above the cursor's, the nearest last: { end, left },
  // the column its text on the row ends at and, where the row is full and
  // the space after it was left out, the row's last character.
  const above = (carry.above ?? []).slice();
  // The last character before the cursor: the word's, else a space.
  let last = [0x20];
  for (let i = letters.length - 1; i >= 0; --i) {
    if (letters[i] < 0x80 || letters[i] >= 0xc0) {
      last = letters.slice(i);
      break;
    }
  }
  const encode = (text) => new TextEncoder().encode(text);
  const wrapped = (end, left) => {
    above.push({ end, left });
    // A typed line (at most 4,095 characters) fills fewer rows; the
    // program's listing, one line, could fill a million.
    if (above.length > 2 * kAboveMost) above.splice(0, above.length - kAboveMost);
  };
  const newRow = (end, left = null) => {
    wrapped(end, left);
    out.push(kLineFeed);
    col = 0;
    start = 0;
  };
  // One column back. Past a full row's end xterm.js would stop on the
  // last column and then step back once more, onto the character before
  // the one to erase: the cursor goes to the last column instead.
  const back = () => {
    if (col >= columns) out.push(...encode(`\x1b[${columns}G`));
    else out.push(0x08);
    col = Math.max(0, Math.min(col, columns) - 1);
  };
  const dropLetter = () => {
    while (letters.length > 0) {
      const b = letters.pop();
      if (b < 0x80 || b >= 0xc0) break;
    }
  };
  for (let i = 0; i < bytes.length; ++i) {
    const c = bytes[i];
    if (c === 0x1b) {
      // CSI, to its final byte; any other escape, its one byte after.
      let end = i + 1;
      if (bytes[end] === 0x5b) {
        ++end;
        while (end < bytes.length && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
      }
      for (; i <= end && i < bytes.length; ++i) out.push(bytes[i]);
      --i;
      letters = [];
      start = col;
      continue;
    }
    if (c === 0x20) {
      if (col >= columns) {
        spaceAtEnd = true;
        continue;
      }
      if (spaceAtEnd) continue;
      out.push(c);
      ++col;
      letters = [];
      start = col;
      continue;
    }
    if (c === 0x08 && bytes[i + 1] === 0x20 && bytes[i + 2] === 0x08) {
      // The line's last character erased: the word under way goes on,
      // one shorter. A space left out at the row's end was never drawn.
      i += 2;
      if (spaceAtEnd) {
        spaceAtEnd = false;
        continue;
      }
      if (col === 0 && above.length > 0) {
        // Up to where the line's text on the row above ends: past a full
        // row's end, its last character written again, when the space
        // erased was left out there.
        const { end, left } = above.pop();
        if (left) out.push(...encode(`\x1b[A\x1b[${columns}G`), ...left);
        else out.push(...encode(`\x1b[A\x1b[${end}G \x1b[${end}G`));
        col = left ? columns : end - 1;
        letters = [];
        start = col;
        continue;
      }
      back();
      out.push(0x20);
      ++col;
      back();
      dropLetter();
      start = col - width(letters);
      continue;
    }
    const visible = c > 0x20 && c !== 0x7f && (c < 0x80 || c >= 0xc0);
    if (visible) {
      if (spaceAtEnd) {
        spaceAtEnd = false;
        newRow(columns, last);
      } else if (col >= columns && start > 0 && letters.length > 0) {
        // Back to the word's start, the row's rest erased, the word again.
        out.push(...encode(`\x1b[${start + 1}G\x1b[K`));
        newRow(start);
        out.push(...letters);
        col = width(letters);
      } else if (col >= columns) {
        wrapped(columns, null);
        col = 0;  // the terminal's own wrap
        start = 0;
      }
      out.push(c);
      letters.push(c);
      last = [c];
      ++col;
      continue;
    }
    if (c >= 0x80) {  // the rest of a character begun
      out.push(c);
      letters.push(c);
      last.push(c);
      continue;
    }
    spaceAtEnd = false;
    if (c === 0x08) {
      back();
      dropLetter();
      start = col - width(letters);
      continue;
    }
    out.push(c);
    if (c === kLineFeed || c === 0x0d) {
      col = 0;
      above.length = 0;
    } else if (c === 0x09) {
      col = Math.min(columns, (Math.floor(col / 8) + 1) * 8);
    }
    letters = [];
    start = col;
  }
  carry.spaceAtEnd = spaceAtEnd;
  carry.above = above;
  return Uint8Array.from(out);
}

// Stands in the queue where the terminal is to be reset: xterm.js goes on
// with a write it has begun even after a reset, so the reset waits for it.
const kReset = Symbol('reset');

export class TerminalOutput {
  // `wrap`: long lines wrap at spaces (wrapAtSpaces), else where the row
  // ends, as in a console.
  constructor(term, { wrap = false } = {}) {
    this.term = term;
    this.wrap = wrap;
    this.queue = [];  // byte arrays, and kReset
    this.writing = false;
    this.idleWaiters = [];
    this.carry = { spaceAtEnd: false, above: [] };  // from one wrapped write to the next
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
    let bytes = trimToRows(pieces.length === 1 ? pieces[0] : concatenate(pieces),
                           term.cols, term.rows + term.options.scrollback);
    if (this.wrap) bytes = this.wrapped(bytes);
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

  // `bytes` wrapped from where the cursor stands, after the word that
  // ends there on its row.
  wrapped(bytes) {
    const buffer = this.term.buffer.active;
    const column = buffer.cursorX;
    const row = buffer.getLine(buffer.baseY + buffer.cursorY);
    const before = row ? row.translateToString(false, 0, column) : '';
    const word = before.slice(before.lastIndexOf(' ') + 1);
    return wrapAtSpaces(bytes, this.term.cols, column, new TextEncoder().encode(word),
                        this.carry);
  }

  clear() {
    const term = this.term;
    term.reset();
    this.carry = { spaceAtEnd: false, above: [] };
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
