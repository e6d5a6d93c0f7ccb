// What the page shares with the program: src/console-web.cc's Host, as
// 32-bit words from its start. console-web.cc checks each offset with a
// static_assert; a field moved there must move here.
export const Field = Object.freeze({
  signal: 0,            // bumped, and notified, for every event
  written: 1,           // input bytes the page has put in the ring
  taken: 2,             // input bytes the program has read
  ended: 3,             // Ctrl-D or the end of a file
  pausing: 4,           // the program waits for a key
  keys: 5,              // keys pressed while it waits
  columns: 6,           // the terminal's width
  inputIsTerminal: 7,   // set before the program starts
  errorsOnTerminal: 8,  // likewise
  ringSize: 9,
});
export const kFields = 10;
// The input ring's offset in bytes: it follows the fields.
export const kRing = 4 * kFields;
