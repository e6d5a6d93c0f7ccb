// The terminal's line discipline, as a console has it for a program that
// reads lines: typed characters are echoed and held until Enter, Backspace
// takes the last one back, Ctrl-D hands over what the line has (on an empty
// line: the end of the input), and a paste counts as typing.

export class LineDiscipline {
  // Like a console's line buffer: what would not fit is dropped.
  static MAX_LINE = 4095;

  constructor() {
    this.line = '';
    this.afterCR = false;
  }

  // Takes what the terminal sends for keys or a paste. Returns what to echo,
  // the text the program may now read, whether the input has ended (the rest
  // of `data` is then dropped) and whether Ctrl-C was pressed.
  feed(data) {
    let echo = '';
    let input = '';
    for (let i = 0; i < data.length; ++i) {
      const c = data[i];
      const afterCR = this.afterCR;
      this.afterCR = c === '\r';
      if (c === '\x1b') {
        // A function key's sequence: none of it is typed text.
        if (data[i + 1] === '[' || data[i + 1] === 'O') {
          i += 2;
          while (i < data.length && !(data[i] >= '@' && data[i] <= '~')) ++i;
        }
      } else if (c === '\r' || c === '\n') {
        if (c === '\n' && afterCR) continue;  // a pasted CR LF is one line end
        echo += '\r\n';
        input += this.line + '\n';
        this.line = '';
      } else if (c === '\x7f' || c === '\b') {
        if (this.line.length > 0) {
          this.line = Array.from(this.line).slice(0, -1).join('');
          echo += '\b \b';
        }
      } else if (c === '\x04') {
        if (this.line.length === 0) return { echo, input, ended: true };
        input += this.line;
        this.line = '';
      } else if (c === '\x03') {
        return { echo: echo + '^C', input, ended: false, interrupt: true };
      } else if (c >= ' ' || c === '\t') {
        if (this.line.length < LineDiscipline.MAX_LINE) {
          this.line += c;
          echo += c;
        }
      }
    }
    return { echo, input, ended: false };
  }

  // The pause takes the next key: what was typed before it is dropped.
  clear() {
    this.line = '';
  }
}
