// "Przewiduj" on the page: a switch, and with it on, the question before a
// step forward (predict.js), answered by a button or a number, judged in
// words in a live region, and the score. A step forward with a question
// not yet answered shows the question instead; the answer takes the step.
// Steps answered once are not asked again, and jumps ask nothing.
import { el } from '../element.js';
import { judge, questionFor, scoreWords } from './predict.js';

export class PredictPanel {
  // `step()` takes the step the question stood before; `done()` gives the
  // keys back to the picture.
  constructor(section, { step, done }) {
    this.step = step;
    this.done = done;
    const box = el(section, 'div', { class: 'predict' });
    const label = el(box, 'label', { class: 'predict-switch' });
    this.switch = el(label, 'input', { type: 'checkbox', id: 'predict' });
    label.append(' Przewiduj: odpowiedz, zanim program zrobi krok');
    this.switch.addEventListener('change', () => {
      this.close();
      this.show();
    });
    this.form = el(box, 'form', { class: 'predict-question', hidden: '' });
    // Keys typed into the answer are the answer's, not the picture's.
    this.form.addEventListener('keydown', (event) => {
      if (event.target.tagName === 'INPUT') event.stopPropagation();
    });
    this.form.addEventListener('submit', (event) => {
      event.preventDefault();
      const value = this.form.querySelector('input')?.value ?? '';
      if (/^-?[0-9]+$/.test(value.trim())) this.answer(Number(value));
    });
    this.feedback = el(box, 'p', { class: 'predict-feedback', role: 'status' });
    this.score = el(box, 'p', { class: 'predict-score' });
    this.reset();
  }

  get on() {
    return this.switch.checked;
  }

  // A new run: its questions and score are its own.
  reset() {
    this.answered = new Map();  // state index -> right
    this.asked = null;          // { at, question } on show
    this.feedback.textContent = '';
    this.close();
    this.show();
  }

  // Whether the step forward from `at` waits for an answer; if it does,
  // its question is shown and has the focus.
  holds(states, at) {
    if (!this.on || this.answered.has(at)) return false;
    if (this.asked?.at === at) {
      this.focusAnswer();
      return true;
    }
    const question = questionFor(states, at);
    if (!question) return false;
    this.asked = { at, question };
    this.draw(question);
    return true;
  }

  // The state shown moved: a question for another step is dropped.
  moved(at) {
    if (this.asked && this.asked.at !== at) this.close();
  }

  draw(question) {
    const form = this.form;
    form.replaceChildren();
    form.hidden = false;
    const group = el(form, 'fieldset');
    el(group, 'legend', {}, question.text);
    if (question.choices) {
      const choices = el(group, 'div', { class: 'predict-choices' });
      for (const { value, label } of question.choices) {
        const b = el(choices, 'button', { type: 'button' }, label);
        b.addEventListener('click', () => this.answer(value));
      }
    } else {
      const { min, max, label } = question.number;
      const field = el(group, 'label', {}, label + ' = ');
      el(field, 'input', { type: 'number', min: String(min), max: String(max), step: '1',
                           inputmode: 'numeric', required: '' });
      el(group, 'button', { type: 'submit' }, 'Sprawdź');
    }
    this.feedback.textContent = '';
    this.focusAnswer();
  }

  focusAnswer() {
    this.form.querySelector('input, button')?.focus();
  }

  answer(value) {
    if (!this.asked) return;
    const { at, question } = this.asked;
    const { right, words } = judge(question, value);
    this.answered.set(at, right);
    this.close();
    this.feedback.textContent = words;
    this.show();
    this.step();
    this.done();
  }

  close() {
    this.asked = null;
    this.form.hidden = true;
    this.form.replaceChildren();
  }

  // The score, shown while the switch is on.
  show() {
    const rights = [...this.answered.values()];
    this.score.textContent = this.on
      ? scoreWords({ right: rights.filter(Boolean).length, asked: rights.length }) : '';
    this.feedback.hidden = !this.on;
  }
}
