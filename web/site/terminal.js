// The terminal the program runs on. xterm.js and its fit addon ship only as
// classic scripts (index.html loads them before the modules): their globals
// are read here and nowhere else.
const { Terminal, FitAddon } = globalThis;

// A terminal in `element`, as wide as it is; it refits when the window
// changes and then calls `resized` with its width in columns.
export function openTerminal(element, resized) {
  const term = new Terminal({
    convertEol: true,          // the program ends lines with LF alone
    screenReaderMode: true,    // the dialogue's text in the accessibility tree
    cursorBlink: true,
    scrollback: 5000,
    fontFamily: 'monospace',
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(element);
  fit.fit();
  // Tab leaves the terminal for the page's buttons, as on any page.
  term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  window.addEventListener('resize', () => {
    fit.fit();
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
