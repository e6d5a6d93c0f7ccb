// The progress line the program draws on standard error, read back as text
// for the page to show beside its terminal: it starts with a carriage
// return and ends when a line does.
export class ProgressReader {
  constructor() {
    this.text = null;  // null while no progress line stands
  }

  // Takes a piece of standard error. Returns the line's text as it now
  // stands, without the terminal's own sequences, or null when none does.
  feed(bytes) {
    for (const c of bytes) {
      if (c === 13) {
        this.text = '';
      } else if (c === 10) {
        this.text = null;
      } else if (this.text !== null) {
        this.text += String.fromCharCode(c);
      }
    }
    if (this.text === null) return null;
    // The erase sequence is for the terminal, not for the text beside it,
    // nor is one that the next piece will finish.
    return this.text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '').replace(/\x1b(\[[0-9;]*)?$/, '').trim();
  }
}
