// The picture of the program's steps beside the terminal: the states of
// model.js drawn one at a time, with controls to play, pause and step
// either way, a polite live region that says each step's words, and the pass
// table to download. It draws what the records say and computes nothing of
// the sort or the search itself. Each part is a module of its own; this one
// puts them in their order and passes the state shown to each.
import { StepLog, endOfPass } from './model.js';
import { el } from '../element.js';
import { StepControls } from './controls.js';
import { Playback } from './playback.js';
import { BarsPicture } from './bars.js';
import { drawLarge } from './large.js';
import { drawCalls } from './calls.js';
import { CodePanel } from './code.js';
import { caption, sayStep } from './words.js';
import { showStep } from './quote.js';
import { saidWords } from './story.js';
import { LargeMode } from './screen.js';
import { PassTableDownloads } from './exports.js';
import { countersOf, firstCall } from './search-drawn.js';
import { PredictPanel } from './predict-panel.js';

export class StepsPicture {
  constructor(section) {
    this.section = section;
    this.log = new StepLog();
    this.at = -1;          // the state shown
    // Called with (states, at) after each step the learner takes or plays.
    this.onLearnerStep = null;
    this.playback = new Playback(() => this.stepOn());
    this.build();
    this.render();
  }

  build() {
    const s = this.section;
    s.replaceChildren();
    s.tabIndex = -1;
    el(s, 'h2', { id: 'picture-title' }, 'Kroki programu');
    this.largeMode = new LargeMode(s, () => this.render());
    this.note = el(s, 'p', { class: 'picture-note' });
    this.controls = new StepControls(s, {
      act: (command) => this.act(command),
      speed: (speed) => this.setSpeed(speed),
    }, this.playback.speed);
    this.predict = new PredictPanel(s, {
      step: () => this.go(this.at + 1),
      done: () => {
        const forward = this.controls.buttons.forward;
        (forward.disabled ? this.bars.svg : forward).focus();
      },
    });
    this.counters = el(s, 'p', { class: 'counters' });
    const figure = el(s, 'figure', { class: 'picture-figure' });
    this.bars = new BarsPicture(figure, 'picture-caption');
    this.caption = el(figure, 'figcaption', { id: 'picture-caption' });
    this.large = el(s, 'div', { class: 'large' });
    // The search's calls, the code and the step's words: a column of
    // their own beside the bars in the large mode.
    const side = el(s, 'div', { class: 'picture-side' });
    this.calls = el(side, 'div', { class: 'calls' });
    this.code = new CodePanel(side);
    this.said = el(side, 'p', { class: 'said', 'aria-live': 'polite' });
    this.downloads = new PassTableDownloads(s, () => this.states);
    this.controls.addKeysHelp();
  }

  // A new run: `on` whether it shows its steps.
  reset(on) {
    this.pause();
    this.log = new StepLog();
    this.at = -1;
    this.bars.clear();
    this.said.textContent = '';
    this.predict.reset();
    this.on = on;
    this.nextRunOn = on;
    this.render();
  }

  // The switch changed under a run that goes on: `on` whether the next
  // run shows its steps, which the picture says.
  setNextRunOn(on) {
    this.nextRunOn = on;
    this.render();
  }

  feed(text) {
    const before = this.log.faults.length;
    const added = this.log.feed(text);
    for (const fault of this.log.faults.slice(before)) {
      console.error('Rekord kroku odrzucony: ' + fault);
    }
    if (added === 0) return;
    if (this.at < 0) {
      this.go(0);
    } else {
      this.render();
      if (this.playback.playing) this.playback.schedule();
    }
  }

  get states() {
    return this.log.states;
  }

  act(command) {
    const focused = document.activeElement;
    this.actOn(command);
    // A button that disables itself (at the end, say) would drop focus to
    // the body, where the picture's keys no longer reach.
    if (focused?.disabled || document.activeElement === document.body) this.focus();
  }

  // The picture takes the keys: its drawing where one is shown, else the
  // section itself.
  focus() {
    const svg = this.bars.svg;
    if (!svg.classList.contains('gone') && svg.getClientRects().length > 0) svg.focus();
    else this.section.focus();
  }

  actOn(command) {
    if (command === 'faster' || command === 'slower') {
      this.setSpeed(this.playback.speed + (command === 'faster' ? 1 : -1));
      return;
    }
    if (command === 'play') {
      if (this.playback.playing) this.pause();
      else this.play();
      return;
    }
    this.pause();
    if (command === 'start') this.go(0);
    else if (command === 'back') this.go(this.at - 1);
    else if (command === 'forward') {
      if (!this.predict.holds(this.states, this.at)) this.go(this.at + 1);
    } else if (command === 'search') this.go(firstCall(this.states));
    else if (command === 'pass') this.go(endOfPass(this.states, this.at));
    else if (command === 'end') this.go(this.states.length - 1);
    this.onLearnerStep?.(this.states, this.at);
  }

  setSpeed(speed) {
    this.playback.setSpeed(speed);
    this.controls.showSpeed(this.playback.speed);
    this.section.style.setProperty('--step-ms', this.playback.motionMs + 'ms');
  }

  play() {
    if (this.states.length === 0) return;
    if (this.at >= this.states.length - 1) this.go(0);
    this.playback.play();
    this.render();
  }

  pause() {
    this.playback.pause();
    this.render();
  }

  // Playback's step: the next state, or the end of playing.
  stepOn() {
    if (this.at < this.states.length - 1 && !this.predict.holds(this.states, this.at)) {
      this.go(this.at + 1);
      this.onLearnerStep?.(this.states, this.at);
      return true;
    }
    this.pause();
    return false;
  }

  go(k) {
    const last = this.states.length - 1;
    if (last < 0) return;
    const at = Math.max(0, Math.min(last, k));
    const moved = at !== this.at;
    this.at = at;
    this.predict.moved(at);
    this.render();
    if (moved) {
      sayStep(this.said, saidWords(this.states[at]));
      this.code.say(this.said, this.states[at]);
    }
  }

  render() {
    const state = this.states[this.at] || null;
    const last = this.states.length - 1;
    this.section.classList.toggle('off', !this.on);
    if (!this.on) this.largeMode.set(false);
    if (this.nextRunOn !== this.on) {
      this.note.textContent = this.nextRunOn
        ? 'Kroki pojawią się od następnego uruchomienia programu.'
        : 'Od następnego uruchomienia program nie pokaże kroków.';
    } else if (!this.on) {
      this.note.textContent =
        'Zaznacz „Pokaż kroki”, aby zobaczyć sortowanie i wyszukiwanie krok po kroku.';
    } else if (!state) {
      this.note.textContent = 'Rysunek pojawi się, gdy program zacznie sortować.';
    } else {
      this.note.textContent = '';
    }
    this.controls.show({ shown: Boolean(state), first: this.at <= 0, last: this.at >= last,
                         playing: this.playback.playing,
                         beforeSearch: this.at < firstCall(this.states) });
    this.downloads.show(this.states);
    this.counters.textContent = '';
    this.caption.textContent = '';
    if (!state) {
      this.bars.hide();
      this.large.replaceChildren();
      this.calls.replaceChildren();
      this.code.show(null);
      return;
    }
    for (const [name, value] of countersOf(state, this.at, this.states.length)) {
      const span = el(this.counters, 'span', { 'data-counter': name });
      el(span, 'span', { class: 'name' }, name + ': ');
      el(span, 'strong', {}, value);
    }
    if (state.values) {
      this.large.replaceChildren();
      this.bars.draw(state, this.states);
    } else {
      this.bars.hide();
      drawLarge(this.large, state);
    }
    showStep(this.caption, state, caption(state));
    drawCalls(this.calls, state);
    this.code.show(state);
  }
}
