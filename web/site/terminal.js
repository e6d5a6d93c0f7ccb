// The terminal the program runs on. xterm.js and its fit addon ship only as
// classic scripts (index.html loads them before the modules): their globals
// are read here and nowhere else.
const { Terminal, FitAddon } = globalThis;

// The program writes lines of up to 80 columns. A box wide enough for them
// in a font of at least kSmallest pixels gets the largest font that fits
// them (up to kLargest); a narrower one, a phone's, keeps a font for
// reading and wraps (terminal-output.js wraps at spaces).
const kColumns = 80;
const kLargest = 15;
const kSmallest = 10.5;
const kReading = 14;

function fitFont(term, fit) {
  let size = kLargest;
  for (; size >= kSmallest; size -= 0.25) {
    term.options.fontSize = size;
    const proposed = fit.proposeDimensions();
    if (!proposed || proposed.cols >= kColumns) break;
  }
  if (size < kSmallest) term.options.fontSize = kReading;
  fit.fit();
}

// A terminal in `element`, as wide as it is; it refits when the window
// changes and then calls `resized` with its width in columns.
export function openTerminal(element, resized) {
  const term = new Terminal({
    convertEol: true,          // the program ends lines with LF alone
    screenReaderMode: true,    // the dialogue's text in the accessibility tree
    cursorBlink: true,
    scrollback: 5000,
    fontFamily: 'monospace',
    fontSize: kLargest,
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(element);
  // The scroll area would be a second Tab stop with no name; the
  // textarea is the terminal's one.
  element.querySelector('.xterm-viewport')?.setAttribute('tabindex', '-1');
  fitFont(term, fit);
  // Tab leaves the terminal for the page's buttons, as on any page.
  term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  window.addEventListener('resize', () => {
    fitFont(term, fit);
    resized(term.cols);
  });
  return term;
}

// The terminal's screen, a string per line without trailing blanks.
export function screenLines(term) {
  const buffer = term.buffer.active;
  const lines = [];
  for (let i = 0; i < buffer.length; ++i) {
    lines.push(buffer.getLine(i).translateToString(true));
  }
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}
