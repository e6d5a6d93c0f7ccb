// The search's own parts of the picture: its counters (calls and probes,
// where the sort's stood), the first call to jump to, and an absent
// number's place marked between its two neighbours. All of it read from
// the program's call and result records.
import { el } from '../element.js';

// The counters over the picture: [name, value] for each.
export function countersOf(state, at, total) {
  const pl = (x) => x.toLocaleString('pl-PL');
  const step = ['Krok', `${at + 1} z ${total}`];
  if (state.calls.length === 0) {
    return [step, ['Przebieg', pl(state.pass)], ['Porównania', pl(state.comparisons)],
            ['Zamiany', pl(state.exchanges)]];
  }
  // The result's own counts once it is there; the calls so far before.
  const calls = state.result ? state.result.calls : state.calls.length;
  const probes = state.result ? state.result.probes
    : state.calls.filter((call) => !call.empty).length;
  return [step, ['Wywołania', pl(calls)], ['Sprawdzone środki', pl(probes)]];
}

// The index of the search's first call, or -1 before it has come.
export function firstCall(states) {
  return states.findIndex((s) => s.kind === 'call');
}

// Where an absent number would stand, as the step shows it: at the empty
// range, between its last slot and its first (the program's `koniec` and
// `poczatek`), and at the result, before its `insertAt`. The slot before
// which it goes, and the words; or null.
export function placeOf(state) {
  const call = state.calls[state.calls.length - 1];
  if (state.kind === 'call' && call?.empty) {
    return { before: call.lower, words: `przedział ${call.lower}..${call.upper} pusty: ` +
                                        `tu stałaby ${call.sought}` };
  }
  const r = state.kind === 'result' ? state.result : null;
  if (r && r.position === -1 && r.insertAt !== undefined) {
    return { before: r.insertAt, words: `tu stałaby ${r.sought} (miejsce ${r.insertAt})` };
  }
  return null;
}

// The mark of the place, over the bars' drawing: a dashed line in the gap
// between the two neighbours, a caret under it in the range's band, and
// its words in the band under that.
export class PlaceMark {
  // `bands`: where the bars' drawing has each band (bars.js).
  constructor(layer, bands, centre) {
    this.centre = centre;
    this.box = el(layer, 'g', { class: 'place gone' });
    this.line = el(this.box, 'line', { y1: String(bands.plotTop - 4),
                                       y2: String(bands.slots + 2) });
    this.caret = el(this.box, 'path', {});
    this.strip = bands.strip;
    this.label = el(this.box, 'text', { y: String(bands.name + bands.mark) });
  }

  // `x(k)`: slot k's left edge, so that x(k) is the gap before slot k.
  show(state, x) {
    const place = placeOf(state);
    this.box.classList.toggle('gone', !place);
    if (!place) {
      this.box.removeAttribute('data-before');
      return;
    }
    const at = x(place.before);
    this.line.setAttribute('x1', String(at));
    this.line.setAttribute('x2', String(at));
    const y = this.strip;
    this.caret.setAttribute('d', `M ${at} ${y} l -6 10 h 12 z`);
    this.label.textContent = place.words;
    this.centre(this.label, at);
    this.box.setAttribute('data-before', String(place.before));
  }
}
