// The picture of the program's steps beside the terminal: the states of
// steps-model.js drawn one at a time, with controls to play, pause and step
// either way, a polite live region that says each step's words, and the pass
// table to download. It draws what the records say and computes nothing of
// the sort or the search itself.
import { StepLog, endOfPass } from './steps-model.js';
import { PassTableDownloads } from './steps-exports.js';
import { caption } from './steps-words.js';
import { el } from './element.js';
import { BarsPicture } from './steps-bars.js';
import { drawLarge } from './steps-large.js';
import { drawCalls } from './steps-calls.js';

const kDelays = [2000, 1300, 900, 600, 400, 250, 150, 80];  // ms a step, by speed

export class StepsPicture {
  constructor(section) {
    this.section = section;
    this.log = new StepLog();
    this.at = -1;          // the state shown
    this.playing = false;
    this.timer = null;
    this.speed = 4;
    this.build();
    this.render();
  }

  build() {
    const s = this.section;
    s.replaceChildren();
    el(s, 'h2', { id: 'picture-title' }, 'Kroki programu');
    this.note = el(s, 'p', { class: 'picture-note' });
    const controls = el(s, 'div', { class: 'picture-controls', role: 'group',
                                    'aria-label': 'Sterowanie krokami' });
    const button = (name, label, keys) => {
      const b = el(controls, 'button', { type: 'button', 'data-do': name,
                                         'aria-keyshortcuts': keys }, label);
      b.addEventListener('click', () => this.act(name));
      return b;
    };
    this.buttons = {
      start: button('start', '« Początek', 'Home'),
      back: button('back', '◀ Krok wstecz', 'ArrowLeft'),
      play: button('play', '▶ Odtwarzaj', 'K'),
      forward: button('forward', 'Krok naprzód ▶', 'ArrowRight'),
      pass: button('pass', 'Do końca przebiegu »', 'N'),
      end: button('end', 'Do końca »»', 'End'),
    };
    this.buttons.play.setAttribute('aria-pressed', 'false');
    const speedLabel = el(controls, 'label', { class: 'speed' }, 'Tempo ');
    this.speedInput = el(speedLabel, 'input', { type: 'range', min: '1',
                                                max: String(kDelays.length),
                                                value: String(this.speed) });
    this.speedInput.addEventListener('input', () => this.setSpeed(+this.speedInput.value));

    this.counters = el(s, 'p', { class: 'counters' });
    this.figure = el(s, 'figure', { class: 'picture-figure' });
    this.bars = new BarsPicture(this.figure, 'picture-caption');
    this.caption = el(this.figure, 'figcaption', { id: 'picture-caption' });

    this.large = el(s, 'div', { class: 'large' });
    this.calls = el(s, 'div', { class: 'calls' });
    this.said = el(s, 'p', { class: 'said', 'aria-live': 'polite',
                             'aria-label': 'Opis kroku' });

    this.downloads = new PassTableDownloads(s, () => this.states);

    const keys = el(s, 'details', { class: 'keys', open: '' });
    el(keys, 'summary', {}, 'Skróty klawiszowe (gdy kursor jest na rysunku lub przyciskach)');
    const list = el(keys, 'ul');
    for (const [k, what] of [
      ['K lub Spacja na rysunku', 'odtwarzaj / pauza'],
      ['→ lub L', 'krok naprzód'], ['← lub J', 'krok wstecz'],
      ['N', 'do końca przebiegu'], ['End', 'do końca'], ['Home', 'do początku'],
      ['+ / −', 'szybciej / wolniej']]) {
      const item = el(list, 'li');
      el(item, 'kbd', {}, k);
      item.append(' – ' + what);
    }
    s.addEventListener('keydown', (event) => this.key(event));
  }

  // A new run: `on` whether it shows its steps.
  reset(on) {
    this.pause();
    this.log = new StepLog();
    this.at = -1;
    this.bars.clear();
    this.said.textContent = '';
    this.on = on;
    this.laterOn = on;
    this.render();
  }

  // The switch changed under a run that goes on: the picture says when it
  // will show.
  later(on) {
    this.laterOn = on;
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
      if (this.playing) this.schedule();
    }
  }

  get states() {
    return this.log.states;
  }

  act(name) {
    const last = this.states.length - 1;
    if (name === 'play') {
      if (this.playing) this.pause();
      else this.play();
      return;
    }
    this.pause();
    if (name === 'start') this.go(0);
    else if (name === 'back') this.go(this.at - 1);
    else if (name === 'forward') this.go(this.at + 1);
    else if (name === 'pass') this.go(endOfPass(this.states, this.at));
    else if (name === 'end') this.go(last);
  }

  key(event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const onControl = event.target.closest('button, input');
    const onRange = event.target.type === 'range';
    const byKey = {
      k: 'play', K: 'play', l: 'forward', L: 'forward', j: 'back', J: 'back',
      n: 'pass', N: 'pass', End: 'end', Home: 'start',
    };
    if (!onRange) {
      byKey.ArrowRight = 'forward';
      byKey.ArrowLeft = 'back';
    }
    if (!onControl) byKey[' '] = 'play';
    if (event.key === '+' || event.key === '-' || event.key === '−') {
      this.setSpeed(this.speed + (event.key === '+' ? 1 : -1));
      event.preventDefault();
      return;
    }
    const name = byKey[event.key];
    if (!name) return;
    event.preventDefault();
    this.act(name);
  }

  setSpeed(speed) {
    this.speed = Math.max(1, Math.min(kDelays.length, speed));
    this.speedInput.value = String(this.speed);
    this.section.style.setProperty('--step-ms',
                                   Math.min(400, kDelays[this.speed - 1] * 0.7) + 'ms');
    if (this.playing) this.schedule();
  }

  play() {
    if (this.states.length === 0) return;
    if (this.at >= this.states.length - 1) this.go(0);
    this.playing = true;
    this.schedule();
    this.render();
  }

  pause() {
    this.playing = false;
    clearTimeout(this.timer);
    this.timer = null;
    if (this.buttons) this.render();
  }

  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      if (this.at < this.states.length - 1) {
        this.go(this.at + 1);
        this.schedule();
      } else {
        this.pause();
      }
    }, kDelays[this.speed - 1]);
  }

  go(k) {
    const last = this.states.length - 1;
    if (last < 0) return;
    const at = Math.max(0, Math.min(last, k));
    const moved = at !== this.at;
    this.at = at;
    this.render();
    if (moved) this.said.textContent = this.states[at].text;
  }

  render() {
    const state = this.states[this.at] || null;
    const last = this.states.length - 1;
    this.section.classList.toggle('off', !this.on);
    if (this.laterOn !== this.on) {
      this.note.textContent = this.laterOn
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
    for (const name of ['start', 'back']) this.buttons[name].disabled = !state || this.at <= 0;
    for (const name of ['forward', 'pass', 'end']) {
      this.buttons[name].disabled = !state || this.at >= last;
    }
    this.buttons.play.disabled = !state;
    this.buttons.play.textContent = this.playing ? '■ Pauza' : '▶ Odtwarzaj';
    this.buttons.play.setAttribute('aria-pressed', String(this.playing));
    this.downloads.show(this.states);
    this.counters.textContent = '';
    this.caption.textContent = '';
    if (!state) {
      this.bars.hide();
      this.large.replaceChildren();
      this.calls.replaceChildren();
      return;
    }
    const counters = [['Krok', `${this.at + 1} z ${this.states.length}`],
                      ['Przebieg', state.pass.toLocaleString('pl-PL')],
                      ['Porównania', state.comparisons.toLocaleString('pl-PL')],
                      ['Zamiany', state.exchanges.toLocaleString('pl-PL')]];
    for (const [name, value] of counters) {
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
    this.caption.textContent = caption(state);
    drawCalls(this.calls, state);
  }
}
