// The step box: the program's lines for the step as the console shows them
// (monospace, the record's text), then the page's own words for it. A row
// whose columns line up with the rows around it (the positions, the table,
// the search's range under them, and the lines that carry such a row on)
// keeps its spaces and never wraps; it scrolls sideways where it is too
// wide. Other lines wrap at spaces. A step the console did not print is
// not quoted: the page says in its own words that it is the picture's
// detail (story.js).
import { el } from '../element.js';
import { detailWords, onConsole } from './story.js';

// A row of columns: two spaces between words, or an indent deeper than a
// sentence's, which only a carried-on row has.
const isColumns = (line) => /\S {2,}/.test(line) || /^ {3,}/.test(line);

// In place of what `box` held; `words`: the caption (words.js),
// whose lines after the record's are the page's own.
export function showStep(box, state, words) {
  box.replaceChildren();
  const lines = onConsole(state) ? state.text.split('\n') : [];
  // The program's lines are plain ASCII by design: named as its own, they
  // read as a quotation, not as the page's spelling.
  if (lines.length > 0) el(box, 'p', { class: 'quote-from' }, 'Program wypisał:');
  const quote = el(box, 'div', { class: 'console-lines' });
  let block = null;
  lines.forEach((line, i) => {
    // A carried-on row takes the row before it into its block.
    const columns = isColumns(line) || (i + 1 < lines.length && /^ {3,}/.test(lines[i + 1]));
    if (!columns || !block) {
      block = columns ? el(quote, 'div', { class: 'columns' }) : null;
    }
    el(block || quote, 'span', { class: 'line' }, line);
    if (!columns) block = null;
  });
  // A block too wide for the box takes a smaller font, down to three
  // quarters of it; beyond that it scrolls, and so must be reachable by
  // keyboard.
  for (const columns of quote.querySelectorAll('.columns')) {
    if (columns.scrollWidth <= columns.clientWidth) continue;
    const font = parseFloat(getComputedStyle(columns).fontSize);
    const fitted = (font * columns.clientWidth) / columns.scrollWidth;
    columns.style.fontSize = Math.max(0.75 * font, Math.floor(fitted * 10) / 10) + 'px';
    if (columns.scrollWidth > columns.clientWidth) columns.setAttribute('tabindex', '0');
  }
  const detail = detailWords(state);
  if (detail) el(box, 'p', { class: 'picture-detail' }, detail);
  const own = words.split('\n').slice(state.text.split('\n').length);
  if (own.length > 0) el(box, 'p', { class: 'page-words' }, own.join('\n'));
}
