// The program's code beside the picture: the routine of the step shown,
// the line its record names lit, the lines the step ran before it marked,
// the variables of that moment and, in the search, the stack of calls
// with, on the way back, what each returns. A switch shows the same in
// pseudocode. The lit line's words go into the steps' live region.
import { el } from '../element.js';
import { kRoutines } from './listing.js';
import { codeMoment } from './code-moment.js';
import { spoken } from './words.js';

export class CodePanel {
  constructor(section) {
    this.box = el(section, 'div', { class: 'code-panel' });
    const head = el(this.box, 'div', { class: 'code-head' });
    this.title = el(head, 'h3', { id: 'code-title' }, 'Kod programu');
    this.pseudo = false;
    this.toggle = el(head, 'button', { type: 'button', class: 'code-switch',
                                       'aria-pressed': 'false' }, 'Pseudokod');
    this.toggle.addEventListener('click', () => {
      this.pseudo = !this.pseudo;
      this.toggle.setAttribute('aria-pressed', String(this.pseudo));
      this.show(this.state);
    });
    const body = el(this.box, 'div', { class: 'code-body' });
    this.listing = el(body, 'ol', { class: 'code-lines', 'aria-labelledby': 'code-title' });
    const side = el(body, 'div', { class: 'code-side' });
    el(side, 'h4', { id: 'code-vars-title' }, 'Zmienne');
    this.variables = el(side, 'dl', { class: 'code-vars', 'aria-labelledby': 'code-vars-title' });
    this.stackTitle = el(side, 'h4', { id: 'code-stack-title' }, 'Stos wywołań');
    this.stack = el(side, 'ol', { class: 'code-stack', 'aria-labelledby': 'code-stack-title' });
    this.state = null;
  }

  // The lines shown: the routine's, in C++ or in pseudocode.
  linesOf(routine) {
    return this.pseudo ? kRoutines[routine].pseudo : kRoutines[routine].cpp;
  }

  show(state) {
    this.state = state;
    this.box.hidden = !state;
    if (!state) return;
    const m = codeMoment(state);
    const routine = kRoutines[m.routine];
    this.title.textContent = `Kod programu: ${routine.name} (${this.pseudo ? 'pseudokod' : 'C++'})`;
    this.listing.replaceChildren();
    this.listing.dataset.routine = m.routine;
    this.linesOf(m.routine).forEach((line, k) => {
      const item = el(this.listing, 'li', { 'data-key': line.key || '' });
      item.style.setProperty('--depth', String(line.depth));
      el(item, 'span', { class: 'no', 'aria-hidden': 'true' }, String(k + 1));
      // Wrapped at spaces only: some engines also break after a + or a (.
      const code = el(item, 'code');
      line.text.split(/( +)/).forEach((piece, k) => {
        if (k % 2 === 1) code.append(piece);
        else if (piece) el(code, 'span', { class: 'token' }, piece);
      });
      if (line.key && line.key === m.line) {
        item.classList.add('lit');
        item.setAttribute('aria-current', 'step');
      } else if (line.key && m.ran.includes(line.key)) {
        item.classList.add('ran');
      }
    });
    this.variables.replaceChildren();
    for (const [name, value] of m.variables) {
      const row = el(this.variables, 'div', { 'data-name': name });
      el(row, 'dt', {}, name);
      el(row, 'dd', {}, value);
    }
    this.stackTitle.hidden = m.frames.length === 0;
    this.stack.hidden = m.frames.length === 0;
    this.stack.replaceChildren();
    m.frames.forEach((frame, k) => {
      const item = el(this.stack, 'li', { 'data-depth': String(frame.depth) });
      item.style.setProperty('--depth', String(frame.depth - 1));
      let words = `wyszukanie(${frame.lower}, ${frame.upper}, ${frame.sought})`;
      if (frame.middle !== null) words += `, srodek = ${frame.middle}`;
      el(item, 'code', {}, words);
      if (frame.returns !== null) {
        el(item, 'span', { class: 'returns' }, ` → zwraca ${frame.returns}`);
      } else if (k === m.frames.length - 1) {
        item.classList.add('top');
        item.setAttribute('aria-current', 'step');
      }
    });
  }

  // The lit line in words, after the step's own in the live region `box`.
  say(box, state) {
    const m = codeMoment(state);
    if (!m.line) return;
    const lines = this.linesOf(m.routine);
    const at = lines.findIndex((line) => line.key === m.line);
    if (at < 0) return;
    const text = lines.filter((line) => line.key === m.line).map((line) => line.text).join(' ');
    el(box, 'span', { class: 'spoken' }, ` Wiersz ${at + 1} kodu: ${spoken(text)}`);
  }
}
