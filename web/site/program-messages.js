// The program's messages on standard error (a word skipped, numbers
// dropped, the input ended early), gathered beside the terminal so that
// they stay after the run, when a large file's listing has long scrolled
// them out of the terminal's history.
import { counted } from './plurals.js';

const kPrefix = 'wyszukiwanie_binarne: ';
// Shown as they come; the rest are counted, and the last one is shown at
// the run's end, so that a file of junk does not fill the page or keep a
// screen reader talking.
const kShownMost = 10;

export class ProgramMessages {
  // `box`: the element with role=status they are shown in.
  constructor(box) {
    this.box = box;
    this.reset();
  }

  reset() {
    this.partial = '';   // a line not yet ended
    this.count = 0;
    this.last = null;    // the last one past those shown
    this.list = null;
    this.hint = null;
    this.done = false;
    this.box.replaceChildren();
  }

  // A piece of standard error, as bytes.
  feed(bytes) {
    let text = this.partial;
    for (const c of bytes) text += String.fromCharCode(c);
    const lines = text.split('\n');
    this.partial = lines.pop();
    for (const line of lines) this.add(line);
  }

  add(text) {
    // A progress line, and the sequence that erased it, may stand before a
    // message on its line.
    const line = text.slice(text.lastIndexOf('\r') + 1).replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
    if (!line.startsWith(kPrefix)) return;
    const message = line.slice(kPrefix.length);
    ++this.count;
    if (/^pominieto '[^']*[0-9],/.test(message)) this.sayCommas();
    if (this.count > kShownMost) {
      this.last = message;
      return;
    }
    if (!this.list) {
      const title = document.createElement('p');
      title.textContent = 'Komunikaty programu:';
      this.list = document.createElement('ul');
      this.box.prepend(title, this.list);
    }
    const item = document.createElement('li');
    item.textContent = message;
    this.list.append(item);
  }

  // The run has ended: what was counted but not shown.
  ended() {
    if (this.done) return;
    this.done = true;
    // A line cut short is a message, unless it is the progress line
    // standing where the run was stopped.
    if (this.partial && !this.partial.includes('\r')) this.add(this.partial);
    this.partial = '';
    if (this.count > kShownMost) {
      const more = this.count - kShownMost;
      const item = document.createElement('li');
      item.textContent = more === 1 ? this.last
        : '… i ' + counted(more - 1, ['dalszy komunikat', 'dalsze komunikaty', 'dalszych komunikatów']) +
          '; ostatni: ' + this.last;
      this.list.append(item);
    }
  }

  // Numbers typed or pasted with commas between them (the program's own
  // listing, say): the program skips each such word whole, and says so
  // only once it reads it. Said once a run.
  sayCommas() {
    if (this.hint) return;
    this.hint = document.createElement('p');
    this.hint.className = 'hint';
    this.hint.textContent = 'Przecinek nie oddziela liczb: program bierze „8,2,9” za jedno ' +
      'słowo i je pomija. Oddziel liczby spacjami lub nowymi wierszami.';
    this.box.append(this.hint);
  }
}
