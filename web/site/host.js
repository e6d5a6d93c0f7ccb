// What the page shares with the program: the Host of
// src/console/console-web.cc, as 32-bit words from its start. Made by
// the step_schema tool from src/console/host.h, which the asserts of
// console-web.cc hold Host to; do not edit: `cmake --build build
// --target step-schema` writes it anew.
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
  ringSize: 9,          // the ring's size in bytes
});
export const kFields = 10;
// The input ring's offset in bytes: it follows the fields.
export const kRing = 40;
