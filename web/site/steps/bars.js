// A small table drawn as bars (SVG): one bar per value, moved to its slot
// over the slot numbers, the sorted tail bracketed, the search's range
// drawn under the slots as the program draws it under the table, and a word
// over what the step marked. Every label has a band of its own, so that
// none covers another at any scale: the words over the bars, the values
// over (or, for negatives, under) their bars, the slot numbers, the range
// or the tail, and its name.
import { el } from '../element.js';
import { PlaceMark } from './search-drawn.js';

// The drawing's units are the screen's pixels: it is made for the width
// it has, so that a phone's or a projector's labels keep their size.
const kNoWidth = 600;                // before the page has laid it out
const kEdge = 2;                     // room at either end
// Labels' sizes in px, outside the large mode and in it; none smaller
// than the least while the slots leave room.
const kFonts = { mark: 12, slot: 12, value: 13, least: 12 };
const kLargeFonts = { mark: 18, slot: 18, value: 20, least: 14 };
// A digit's width in ems, with room to spare for the widest font the
// engines fall back to; a line's height in ems.
const kDigitEm = 0.66;
const kLineEm = 1.3;
let drawnWidth = kNoWidth;           // the drawing's width now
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

// Where each band lies: `value` is the height the values' labels take
// over (and under) the bars, `plot` the bars' own.
function layout({ mark, slot, value, plot }) {
  const marks = mark * kLineEm + 4;               // the words over the bars
  const plotTop = marks + value + 8;               // values over positive bars
  const plotBottom = plotTop + plot;
  // Some engines round a small label's box up by a pixel or two.
  const slots = plotBottom + value + 10;           // values under negative bars
  const strip = slots + slot * kLineEm + 2;        // the range or the tail
  const name = strip + 12;                         // and its name
  return { marks, plotTop, plotBottom, slots, strip, name, mark,
           height: name + mark * kLineEm + 2 };
}

// `text` centred on `x` as far as the drawing lets it: a word near an
// edge is moved in rather than cut.
export function centreWithin(text, x) {
  const width = text.getComputedTextLength?.() ||
    text.textContent.length * kFonts.mark * 0.62;
  const half = width / 2 + 2;
  text.setAttribute('x', String(Math.max(half, Math.min(drawnWidth - half, x))));
}

// The motion's length, from the stylesheet (none where motion is reduced).
function motionMs(g) {
  const s = getComputedStyle(g).transitionDuration.split(',')[0];
  return s.endsWith('ms') ? parseFloat(s) : parseFloat(s) * 1000 || 0;
}

export class BarsPicture {
  // The drawing goes at the end of `figure`, named by its caption's id.
  constructor(figure, captionId) {
    // The picture takes the keys once reached with Tab.
    this.svg = el(figure, 'svg', { viewBox: `0 0 ${kNoWidth} 300`,
                                   role: 'img', tabindex: '0',
                                   'aria-labelledby': captionId,
                                   class: 'bars' });
    addPatterns(this.svg);
    this.layer = el(this.svg, 'g', { class: 'layer' });
    this.bars = new Map(); // bar id -> its <g>
    this.barsOf = null;    // the sort state the bars were made for
    this.madeFor = '';     // and the width and mode
    this.shown = null;     // the state drawn last, and its run's states
    // A phone turned, a window resized: the drawing made anew for its width.
    if (globalThis.ResizeObserver) {
      // Drawn in the next frame: a change of size within the observer's
      // own call would be a loop it reports.
      new ResizeObserver(() => requestAnimationFrame(() => {
        if (this.shown && this.madeFor !== this.size()) this.draw(...this.shown);
      })).observe(this.svg);
    }
  }

  // The width the drawing has on the page, and whether it is shown large.
  size() {
    // Whole pixels, never more than it has: a label's size stays its own.
    const width = Math.floor(this.svg.getBoundingClientRect().width) || kNoWidth;
    return `${width} ${Boolean(this.svg.closest('.large-mode'))}`;
  }

  // A new run: its bars are made anew.
  clear() {
    this.bars.clear();
    this.barsOf = null;
    this.shown = null;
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
    const size = this.size();
    drawnWidth = parseInt(size, 10);
    const slot = (drawnWidth - 2 * kEdge) / Math.max(n, 1);
    const x = (k) => kEdge + (k - 1) * slot;  // slot k's left edge
    const start = states.find((s) => s.kind === 'sort');
    const made = this.barsOf !== start || this.madeFor !== size;
    if (made) this.make(start, slot, x, size);
    // Only a step to the next state or the one before slides its bars: a
    // jump, or a drawing made anew, puts them in their slots at once.
    const before = this.shown && this.shown[1] === states ? states.indexOf(this.shown[0]) : -1;
    const stepped = !made && Math.abs(states.indexOf(state) - before) === 1;
    this.shown = [state, states];

    // Where the search is, if it has begun.
    const call = state.calls[state.calls.length - 1];
    const inSearch = state.calls.length > 0;
    const sortedFrom = inSearch ? 1 : state.sortedFrom;
    const ranged = inSearch && state.kind === 'call' && !call.empty;
    // An empty range leaves every bar outside it.
    const emptied = inSearch && state.kind === 'call' && call.empty;
    const moved = [];
    state.ids.forEach((id, index) => {
      const k = index + 1;
      const g = this.bars.get(id);
      const was = Number(g.dataset.slot);
      if (was !== k) moved.push([g, was, k]);
      g.style.transform = `translate(${x(k)}px, 0)`;
      g.setAttribute('data-slot', String(k));
      const compared = state.compared && (k === state.compared || k === state.compared + 1);
      g.classList.toggle('compared', Boolean(compared));
      g.classList.toggle('sorted', sortedFrom > 0 && k >= sortedFrom);
      g.classList.toggle('middle', Boolean(ranged && k === call.middle));
      g.classList.toggle('outside', Boolean(emptied ||
                                            (ranged && (k < call.lower || k > call.upper))));
      const result = state.kind === 'result' ? state.result : null;
      g.classList.toggle('found', Boolean(result && k === result.position));
      g.classList.toggle('equal', Boolean(result && result.equalFrom > 0 &&
                                          k >= result.equalFrom && k <= result.equalTo));
    });
    // One exchange slides; anything else (a jump, a step back over a
    // pass's start) would slide many bars across each other's labels.
    if (stepped && moved.length === 2 && Math.abs(moved[0][1] - moved[0][2]) === 1) {
      this.swap(moved);
    } else if (moved.length > 0 || made) {
      this.settle();
    }
    // The sorted tail, bracketed and named.
    const tail = sortedFrom > 0 && !inSearch;
    this.sortedBox.classList.toggle('gone', !tail);
    if (tail) {
      const line = this.sortedBox.querySelector('line');
      line.setAttribute('x1', String(x(sortedFrom)));
      line.setAttribute('x2', String(x(n + 1) - 2));
      centreWithin(this.sortedLabel, (x(sortedFrom) + x(n + 1)) / 2);
    }
    // The search's range under the slots, its middle marked, as the
    // program's "przedzial" row has it.
    this.rangeBox.classList.toggle('gone', !ranged);
    this.svg.removeAttribute('data-lower');
    this.svg.removeAttribute('data-upper');
    if (ranged) {
      const [band, middle] = this.rangeBox.querySelectorAll('rect');
      band.setAttribute('x', String(x(call.lower) + 1));
      band.setAttribute('width', String(x(call.upper + 1) - x(call.lower) - 2));
      middle.setAttribute('x', String(x(call.middle) + slot * 0.15));
      middle.setAttribute('width', String(slot * 0.7));
      this.rangeLabel.textContent = `przedział ${call.lower}..${call.upper}`;
      centreWithin(this.rangeLabel, (x(call.lower) + x(call.upper + 1)) / 2);
      this.svg.setAttribute('data-lower', String(call.lower));
      this.svg.setAttribute('data-upper', String(call.upper));
    }
    this.place.show(state, x);
    // A word over the marked bars.
    this.marks.textContent = '';
    if (state.kind === 'compare') {
      // As the program's "<=": not greater, so the two stay.
      this.marks.textContent = state.exchanged ? '⇄ zamiana' : '≤ bez zamiany';
      centreWithin(this.marks, x(state.compared + 1));
    } else if (ranged) {
      this.marks.textContent = `środek: ${call.value} ${call.order} ${call.sought}`;
      centreWithin(this.marks, x(call.middle) + slot / 2);
    }
  }

  // The bars of the sort state `start`, its slot numbers and the bands
  // for the range, the tail and the words over the bars.
  make(start, slot, x, size) {
    this.barsOf = start;
    this.madeFor = size;
    this.layer.replaceChildren();
    this.bars.clear();
    const values = start.values;
    const n = values.length;
    const most = Math.max(0, ...values);
    const least = Math.min(0, ...values);
    const span = most - least || 1;
    const widest = Math.max(...values.map((v) => String(v).length), 1);
    const large = size.endsWith('true');
    const fonts = large ? kLargeFonts : kFonts;
    // A value's label no wider than its slot; where that would make it too
    // small, it stands upright along its bar, a line's height across.
    let font = Math.min(fonts.value, (slot * 0.9) / (widest * kDigitEm));
    const upright = font < fonts.least;
    // Across, an upright label takes its line's height: up to 1.31 em in
    // some engines' boxes, and a pixel either side where they round; its
    // digits themselves are narrower still.
    if (upright) font = Math.min(fonts.value, (slot - 1.5) / 1.31);
    const value = upright ? widest * kDigitEm * font : font * kLineEm;
    // In the large mode the bars take what the window's height leaves for
    // them beside the controls, the calls and the step's words.
    const plot = large ? Math.max(120, Math.min(320, Math.round(innerHeight * 0.3))) : 170;
    const at = layout({ mark: fonts.mark, slot: fonts.slot, value, plot });
    this.svg.setAttribute('viewBox', `0 0 ${drawnWidth} ${at.height}`);
    this.svg.style.setProperty('--mark-font', fonts.mark + 'px');
    const zero = at.plotTop + plot * most / span;
    const slotFont = Math.min(fonts.slot, slot / (String(n).length * kDigitEm));
    // Slot numbers stay put; bars move over them.
    const axis = el(this.layer, 'g', { class: 'axis' });
    el(axis, 'line', { x1: '6', x2: String(drawnWidth - 6), y1: String(zero),
                       y2: String(zero), class: 'zero' });
    for (let k = 1; k <= n; ++k) {
      el(axis, 'text', { x: String(x(k) + slot / 2), y: String(at.slots + fonts.slot),
                         class: 'slot', 'font-size': String(slotFont) }, String(k));
    }
    this.rangeBox = el(this.layer, 'g', { class: 'range gone' });
    el(this.rangeBox, 'rect', { y: String(at.strip + 2), height: '6', class: 'band',
                                fill: 'url(#picture-range)' });
    el(this.rangeBox, 'rect', { y: String(at.strip), height: '10', class: 'mid' });
    this.rangeLabel = el(this.rangeBox, 'text', { y: String(at.name + fonts.mark) });
    this.sortedBox = el(this.layer, 'g', { class: 'tail' });
    el(this.sortedBox, 'line', { y1: String(at.strip + 5), y2: String(at.strip + 5) });
    this.sortedLabel = el(this.sortedBox, 'text', { y: String(at.name + fonts.mark) },
                          'posortowane');
    // Each value keeps its bar: ids are slots before the sort. A value's
    // label sits in the band over the plot, or under it for a negative.
    values.forEach((v, id) => {
      const g = el(this.layer, 'g', { class: 'bar', 'data-value': String(v),
                                      'data-slot': String(id + 1) });
      const h = Math.max(2, plot * Math.abs(v) / span);
      const top = v >= 0 ? zero - h : zero;
      el(g, 'rect', { x: String(slot * 0.15), width: String(slot * 0.7),
                      y: String(top), height: String(h) });
      if (upright) {
        const y = v >= 0 ? top - 3 : top + h + 3;
        el(g, 'text', { x: String(slot / 2), y: String(y), dy: '0.35em',
                        transform: `rotate(-90 ${slot / 2} ${y})`,
                        class: `value upright ${v >= 0 ? 'up' : 'down'}`, 'font-size': String(font) }, String(v));
      } else {
        el(g, 'text', { x: String(slot / 2),
                        y: String(v >= 0 ? top - 3 - font * 0.3 : top + h + 2 + font),
                        class: 'value', 'font-size': String(font) }, String(v));
      }
      this.bars.set(id, g);
    });
    this.marks = el(this.layer, 'text', { class: 'mark', y: String(fonts.mark + 2) });
    this.place = new PlaceMark(this.layer, at, centreWithin);
  }

  // The bars in their slots now, with no motion: none on its way, and no
  // transition started by the slots just set.
  settle() {
    this.svg.classList.add('still');
    for (const g of this.bars.values()) {
      for (const animation of g.getAnimations?.() ?? []) animation.cancel();
    }
    this.svg.getBoundingClientRect();
    this.svg.classList.remove('still');
  }

  // Two bars exchanged: while they slide across, one rises over the other
  // and the other sinks under it, so that neither passes through the
  // other; both are level again before they stop.
  swap(moved) {
    const ms = motionMs(moved[0][0]);
    if (!ms || !moved[0][0].animate || !CSS.supports('translate', '0 1px')) return;
    const extent = ([g]) => {
      const box = g.getBBox();
      return [box.y, box.y + box.height];
    };
    const [a, b] = moved.map(extent);
    // a over b, or b over a: whichever moves them the least.
    const aOver = a[1] - b[0] <= b[1] - a[0];
    const apart = (aOver ? a[1] - b[0] : b[1] - a[0]) + 4;
    // Apart before they come near each other, level again only once they
    // are past (the slide is the stylesheet's ease-in-out).
    moved.forEach(([g], i) => {
      const lift = `0 ${((i === 0) === aOver ? -apart : apart) / 2}px`;
      g.animate([{ translate: '0 0' }, { translate: lift, offset: 0.12 },
                 { translate: lift, offset: 0.88 }, { translate: '0 0' }],
                { duration: ms, easing: 'linear' });
    });
  }
}
