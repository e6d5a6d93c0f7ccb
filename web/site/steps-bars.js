// A small table drawn as bars (SVG): one bar per value, moved to its slot
// over the slot numbers, the sorted tail bracketed, the search's range
// shaded, and a word over what the step marked.
import { el } from './element.js';

const kWidth = 600;                  // the drawing, in its own units
const kTop = 34;
const kPlot = 170;
const kHeight = kTop + kPlot + 56;

// Patterns, so that no state is told by its colour alone.
function addPatterns(svg) {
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

export class BarsPicture {
  // The drawing goes at the end of `figure`, named by its caption's id.
  constructor(figure, captionId) {
    // The picture takes the keys once reached with Tab.
    this.svg = el(figure, 'svg', { viewBox: `0 0 ${kWidth} ${kHeight}`,
                                   role: 'img', tabindex: '0',
                                   'aria-labelledby': captionId,
                                   class: 'bars' });
    addPatterns(this.svg);
    this.layer = el(this.svg, 'g', { class: 'layer' });
    this.bars = new Map(); // bar id -> its <g>
    this.barsOf = null;    // the sort state the bars were made for
  }

  // A new run: its bars are made anew.
  clear() {
    this.bars.clear();
    this.barsOf = null;
    this.layer.replaceChildren();
  }

  hide() {
    this.svg.classList.add('gone');
  }

  // One bar per value, moved to its slot; what the step did, marked.
  // `states`: the run's, whose sort state gives each bar its value.
  draw(state, states) {
    this.svg.classList.remove('gone');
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
    const start = states.find((s) => s.kind === 'sort');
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
  }
}
