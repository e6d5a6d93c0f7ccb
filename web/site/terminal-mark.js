// The terminal's mark on the lines of the step the picture shows: they are
// selected, as a reader's own selection would be, and scrolled into view
// where they are not; the box names them in data-step-rows ("first-last",
// the buffer's rows) for the page's tests.
import { screenLines } from './terminal.js';
import { stepRows } from './steps/story.js';

export class TerminalMark {
  constructor(term, box) {
    this.term = term;
    this.box = box;
  }

  show(states, at) {
    const term = this.term;
    const rows = at >= 0 ? stepRows(screenLines(term), states, at) : null;
    if (!rows) {
      term.clearSelection();
      delete this.box.dataset.stepRows;
      return;
    }
    term.selectLines(rows.first, rows.last);
    const top = term.buffer.active.viewportY;
    const height = rows.last - rows.first + 1;
    if (rows.first < top || rows.last >= top + term.rows) {
      // Lines that fit stand in the middle of the screen, with what led
      // to them above; more than fit start at its top.
      term.scrollToLine(Math.max(0, rows.first - Math.max(0, Math.floor((term.rows - height) / 2))));
    }
    this.box.dataset.stepRows = `${rows.first}-${rows.last}`;
  }
}
