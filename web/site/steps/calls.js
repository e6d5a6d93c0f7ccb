// The search's calls as rows, each indented by its depth and drawn over
// the positions 1..n; the last is the one shown.
import { el } from '../element.js';

// In place of what `box` held.
export function drawCalls(box, state) {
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
