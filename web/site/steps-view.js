// The picture of the program's steps beside the terminal: the states of
// steps-model.js drawn one at a time, with controls to play, pause and step
// either way, a polite live region that says each step's words, and the pass
// table to download. It draws what the records say and computes nothing of
// the sort or the search itself.
import { StepLog, endOfPass } from './steps-model.js';
import { passTable, toCsv, toMarkdown } from './steps-exports.js';
import { caption } from './steps-words.js';

const SVG = 'http://www.w3.org/2000/svg';
const kWidth = 600;                  // the bars' drawing, in its own units
const kTop = 34;
const kPlot = 170;
const kHeight = kTop + kPlot + 56;
const kDelays = [2000, 1300, 900, 600, 400, 250, 150, 80];  // ms a step, by speed

function el(parent, tag, attributes = {}, text) {
  const ns = parent instanceof SVGElement || tag === 'svg' ? SVG : null;
  const node = ns ? document.createElementNS(ns, tag) : document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) node.setAttribute(k, v);
  if (text !== undefined) node.textContent = text;
  parent.appendChild(node);
  return node;
}

export class StepsPicture {
  constructor(section) {
    this.section = section;
    this.log = new StepLog();
    this.at = -1;          // the state shown
    this.playing = false;
    this.timer = null;
    this.speed = 4;
    this.bars = new Map(); // bar id -> its <g>
    this.downloaded = null; // the address of the last file downloaded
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
    // The picture takes the keys once reached with Tab.
    this.svg = el(this.figure, 'svg', { viewBox: `0 0 ${kWidth} ${kHeight}`,
                                        role: 'img', tabindex: '0',
                                        'aria-labelledby': 'picture-caption',
                                        class: 'bars' });
    this.defs(this.svg);
    this.layer = el(this.svg, 'g', { class: 'layer' });
    this.caption = el(this.figure, 'figcaption', { id: 'picture-caption' });

    this.large = el(s, 'div', { class: 'large' });
    this.calls = el(s, 'div', { class: 'calls' });
    this.said = el(s, 'p', { class: 'said', 'aria-live': 'polite',
                             'aria-label': 'Opis kroku' });

    this.downloads = el(s, 'div', { class: 'downloads', role: 'group',
                                    'aria-label': 'Tabela przebiegów do pobrania' });
    const download = (label, blank, markdown) => {
      const b = el(this.downloads, 'button', { type: 'button' }, label);
      b.addEventListener('click', () => this.download(blank, markdown));
    };
    download('Tabela przebiegów (CSV)', false, false);
    download('Tabela przebiegów (Markdown)', false, true);
    download('Pusta tabela dla uczniów (CSV)', true, false);
    download('Pusta tabela dla uczniów (Markdown)', true, true);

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

  // Patterns, so that no state is told by its colour alone.
  defs(svg) {
    const defs = el(svg, 'defs');
    const hatch = (id, colour, angle) => {
      const p = el(defs, 'pattern', { id, width: '6', height: '6',
                                      patternUnits: 'userSpaceOnUse',
                                      patternTransform: `rotate(${angle})` });
      el(p, 'rect', { width: '6', height: '6', fill: colour });
      el(p, 'line', { x1: '0', y1: '0', x2: '0', y2: '6', stroke: '#000',
                      'stroke-width': '1.5', 'stroke-opacity': '0.45' });
    };
    hatch('picture-sorted', '#8fd19e', 45);
    hatch('picture-range', '#ffe08a', -45);
  }

  // A new run: `on` whether it shows its steps.
  reset(on) {
    this.pause();
    this.log = new StepLog();
    this.at = -1;
    this.bars.clear();
    this.barsOf = null;
    this.layer.replaceChildren();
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

  download(blank, markdown) {
    const table = passTable(this.states, { blank });
    if (!table) return;
    const text = markdown ? toMarkdown(table) : toCsv(table);
    // The last file's address stays until the next one: an engine may
    // still be reading it after the click.
    if (this.downloaded) URL.revokeObjectURL(this.downloaded);
    this.downloaded = URL.createObjectURL(new Blob([text], {
      type: markdown ? 'text/markdown;charset=utf-8' : 'text/csv;charset=utf-8' }));
    const a = document.createElement('a');
    // Without the download attribute (an old mobile browser) the file opens
    // in a tab of its own, to be saved or shared from there.
    if (!('download' in a)) {
      window.open(this.downloaded, '_blank');
      return;
    }
    a.href = this.downloaded;
    a.download = (blank ? 'przebiegi-pusta' : 'przebiegi') + (markdown ? '.md' : '.csv');
    document.body.appendChild(a);
    a.click();
    a.remove();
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
    this.downloads.hidden = !passTable(this.states);
    this.counters.textContent = '';
    this.caption.textContent = '';
    if (!state) {
      this.svg.classList.add('gone');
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
      this.svg.classList.remove('gone');
      this.large.replaceChildren();
      this.drawBars(state);
    } else {
      this.svg.classList.add('gone');
      this.drawLarge(state);
    }
    this.drawCalls(state);
  }

  // One bar per value, moved to its slot; what the step did, marked.
  drawBars(state) {
    const n = state.n;
    const slot = (kWidth - 20) / Math.max(n, 1);
    const x = (k) => 10 + (k - 1) * slot;  // slot k's left edge
    const values = state.values;
    const most = Math.max(0, ...values);
    const least = Math.min(0, ...values);
    const span = most - least || 1;
    const zero = kTop + kPlot * most / span;
    const widest = Math.max(...values.map((v) => String(v).length), 1);
    const font = Math.min(13, slot / (widest * 0.62));
    const start = this.states.find((s) => s.kind === 'sort');
    if (this.barsOf !== start) {
      this.barsOf = start;
      this.layer.replaceChildren();
      this.bars.clear();
      // Slot numbers stay put; bars move over them.
      const axis = el(this.layer, 'g', { class: 'axis' });
      el(axis, 'line', { x1: '6', x2: String(kWidth - 6), y1: String(zero),
                         y2: String(zero), class: 'zero' });
      for (let k = 1; k <= n; ++k) {
        el(axis, 'text', { x: String(x(k) + slot / 2), y: String(kTop + kPlot + 16),
                           class: 'slot' }, String(k));
      }
      this.rangeBox = el(this.layer, 'g', { class: 'range gone' });
      el(this.rangeBox, 'rect', { y: String(kTop - 30), height: String(kPlot + 52),
                                  fill: 'url(#picture-range)' });
      this.rangeLabel = el(this.rangeBox, 'text', { y: String(kTop + kPlot + 40) });
      this.sortedBox = el(this.layer, 'g', { class: 'tail' });
      el(this.sortedBox, 'line', { y1: String(kTop + kPlot + 22), y2: String(kTop + kPlot + 22) });
      this.sortedLabel = el(this.sortedBox, 'text', { y: String(kTop + kPlot + 40) },
                            'posortowane');
      // Each value keeps its bar: ids are slots before the sort.
      start.values.forEach((v, id) => {
        const g = el(this.layer, 'g', { class: 'bar', 'data-value': String(v) });
        const h = Math.max(2, kPlot * Math.abs(v) / span);
        el(g, 'rect', { x: String(slot * 0.15), width: String(slot * 0.7),
                        y: String(v >= 0 ? zero - h : zero), height: String(h) });
        el(g, 'text', { x: String(slot / 2), y: String(v >= 0 ? zero - h - 5 : zero + h + 13),
                        class: 'value', 'font-size': String(font) }, String(v));
        this.bars.set(id, g);
      });
      this.marks = el(this.layer, 'text', { class: 'mark', y: String(kTop - 16) });
    }

    // Where the search is, if it has begun.
    const call = state.calls[state.calls.length - 1];
    const inSearch = state.calls.length > 0;
    const sortedFrom = inSearch ? 1 : state.sortedFrom;
    state.ids.forEach((id, index) => {
      const k = index + 1;
      const g = this.bars.get(id);
      g.style.transform = `translate(${x(k)}px, 0)`;
      g.setAttribute('data-slot', String(k));
      const compared = state.compared && (k === state.compared || k === state.compared + 1);
      g.classList.toggle('compared', Boolean(compared));
      g.classList.toggle('sorted', sortedFrom > 0 && k >= sortedFrom);
      g.classList.toggle('middle', Boolean(call && !call.empty && state.kind === 'call' &&
                                           k === call.middle));
      const result = state.kind === 'result' ? state.result : null;
      g.classList.toggle('found', Boolean(result && k === result.position));
      g.classList.toggle('equal', Boolean(result && result.equalFrom > 0 &&
                                          k >= result.equalFrom && k <= result.equalTo));
    });
    // The sorted tail, bracketed and named.
    const tail = sortedFrom > 0 && !inSearch;
    this.sortedBox.classList.toggle('gone', !tail);
    if (tail) {
      const line = this.sortedBox.querySelector('line');
      line.setAttribute('x1', String(x(sortedFrom)));
      line.setAttribute('x2', String(x(n + 1) - 2));
      this.sortedLabel.setAttribute('x', String((x(sortedFrom) + x(n + 1)) / 2));
    }
    // The search's range, shaded and named.
    const ranged = inSearch && state.kind === 'call' && !call.empty;
    this.rangeBox.classList.toggle('gone', !ranged);
    this.svg.removeAttribute('data-lower');
    this.svg.removeAttribute('data-upper');
    if (ranged) {
      const rect = this.rangeBox.querySelector('rect');
      rect.setAttribute('x', String(x(call.lower)));
      rect.setAttribute('width', String(x(call.upper + 1) - x(call.lower)));
      this.rangeLabel.setAttribute('x', String((x(call.lower) + x(call.upper + 1)) / 2));
      this.rangeLabel.textContent = `przedział ${call.lower}..${call.upper}`;
      this.svg.setAttribute('data-lower', String(call.lower));
      this.svg.setAttribute('data-upper', String(call.upper));
    }
    // A word over the marked bars.
    this.marks.textContent = '';
    if (state.kind === 'compare') {
      this.marks.setAttribute('x', String(x(state.compared + 1)));
      this.marks.textContent = state.exchanged ? '⇄ zamiana' : '= bez zamiany';
    } else if (ranged) {
      this.marks.setAttribute('x', String(x(call.middle) + slot / 2));
      this.marks.textContent = `środek: ${call.value} ${call.order} ${call.sought}`;
    }
    this.caption.textContent = caption(state);
  }

  // More than 20 numbers: the whole, not each comparison.
  drawLarge(state) {
    const box = this.large;
    box.replaceChildren();
    for (const [phase, title] of [['before', 'Przed sortowaniem'],
                                  ['after', 'Po sortowaniu']]) {
      const buckets = state.sketches[phase];
      if (!buckets) continue;
      const figure = el(box, 'figure', { class: 'sketch', 'data-phase': phase });
      let least = Infinity;
      let most = -Infinity;
      for (const [a, b] of buckets) {
        least = Math.min(least, a);
        most = Math.max(most, b);
      }
      const label = `${title}: ${state.n} liczb w ${buckets.length} grupach pozycji, ` +
                    `wartości od ${least} do ${most}`;
      const canvas = el(figure, 'canvas', { width: '512', height: '140', role: 'img',
                                            'aria-label': label,
                                            'data-buckets': String(buckets.length) });
      el(figure, 'figcaption', {}, title + ' (pozycja → wartość)');
      drawSketch(canvas, buckets, least, most);
    }
    if (state.passGroups) {
      const figure = el(box, 'figure', { class: 'groups' });
      const total = state.passGroups.reduce((sum, g) => sum + g[2], 0);
      const canvas = el(figure, 'canvas', {
        width: '512', height: '100', role: 'img',
        'aria-label': `Zamiany w przebiegach: razem ${total}, w ${state.passGroups.length} grupach przebiegów`,
        'data-groups': String(state.passGroups.length) });
      el(figure, 'figcaption', {}, 'Zamiany w kolejnych przebiegach');
      drawGroups(canvas, state.passGroups, state.n);
    }
    if (state.summary) {
      const s = state.summary;
      const list = el(box, 'dl', { class: 'summary' });
      const time = s.ns === null ? 'zegar przeglądarki jest za mało dokładny'
                                 : `${(s.ns / 1e6).toLocaleString('pl-PL')} ms`;
      for (const [name, value] of [['Liczb', s.n], ['Przebiegów', s.passes],
                                   ['Porównań', s.comparisons], ['Zamian', s.exchanges],
                                   ['Ostatnia zamiana w przebiegu', s.lastExchangePass],
                                   ['Czas', time]]) {
        el(list, 'dt', {}, name);
        el(list, 'dd', {}, typeof value === 'number' ? value.toLocaleString('pl-PL') : value);
      }
    }
    this.caption.textContent = caption(state);
  }

  // The search's calls as rows, each indented by its depth and drawn over
  // the positions 1..n; the last is the one shown.
  drawCalls(state) {
    const box = this.calls;
    box.replaceChildren();
    if (state.calls.length === 0) return;
    el(box, 'h3', {}, 'Wyszukiwanie binarne');
    const n = Math.max(state.n, 1);
    const list = el(box, 'ol', { class: 'call-rows' });
    state.calls.forEach((call, index) => {
      const item = el(list, 'li', { 'data-depth': String(call.depth),
                                    'data-lower': String(call.lower),
                                    'data-upper': String(call.upper) });
      item.style.paddingLeft = (call.depth - 1) * 1.2 + 'em';
      if (index === state.calls.length - 1 && state.kind === 'call') {
        item.classList.add('current');
        item.setAttribute('aria-current', 'step');
      }
      const bar = el(item, 'svg', { viewBox: '0 0 400 12', class: 'range-bar',
                                    'aria-hidden': 'true', preserveAspectRatio: 'none' });
      el(bar, 'rect', { x: '0', y: '5', width: '400', height: '2', class: 'all' });
      if (!call.empty) {
        const at = (k) => ((k - 1) / n) * 400;
        el(bar, 'rect', { x: String(at(call.lower)), y: '1', height: '10',
                          width: String(Math.max(1.5, at(call.upper + 1) - at(call.lower))),
                          class: 'part' });
        el(bar, 'rect', { x: String(at(call.middle)), y: '0', height: '12',
                          width: String(Math.max(1.5, 400 / n)), class: 'mid' });
      }
      const head = `wyszukanie(${call.lower}, ${call.upper}, ${call.sought})`;
      el(item, 'span', { class: 'words' }, call.empty ? head + ': pusty przedział'
        : `${head}: środek ${call.middle}, Tab[${call.middle}] = ${call.value} ` +
          `${call.order} ${call.sought}`);
    });
    if (state.kind === 'result') {
      const p = state.result.position;
      el(box, 'p', { class: 'result' },
         p < 0 ? 'Wynik: -1 (liczby nie ma w tablicy)' : `Wynik: pozycja ${p}`);
    }
  }
}

function drawSketch(canvas, buckets, least, most) {
  const g = canvas.getContext('2d');
  const w = canvas.width;
  const h = canvas.height;
  g.fillStyle = '#fff';
  g.fillRect(0, 0, w, h);
  const span = most - least || 1;
  const y = (v) => h - 4 - ((v - least) / span) * (h - 8);
  g.fillStyle = '#1a5fb4';
  buckets.forEach(([a, b], i) => {
    const x0 = Math.floor((i * w) / buckets.length);
    const x1 = Math.max(x0 + 1, Math.floor(((i + 1) * w) / buckets.length));
    g.fillRect(x0, y(b), x1 - x0, Math.max(1, y(a) - y(b)));
  });
}

function drawGroups(canvas, groups, n) {
  const g = canvas.getContext('2d');
  const w = canvas.width;
  const h = canvas.height;
  g.fillStyle = '#fff';
  g.fillRect(0, 0, w, h);
  // Exchanges per pass, each group's passes sharing its count.
  let most = 0;
  for (const [first, last, count] of groups) most = Math.max(most, count / (last - first + 1));
  g.fillStyle = '#6b3fa0';
  for (const [first, last, count] of groups) {
    const per = count / (last - first + 1);
    const x0 = Math.floor(((first - 1) / n) * w);
    const x1 = Math.max(x0 + 1, Math.floor((last / n) * w));
    const bar = most ? (per / most) * (h - 4) : 0;
    g.fillRect(x0, h - bar, x1 - x0, bar);
  }
}
