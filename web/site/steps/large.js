// More than 20 numbers drawn whole, not each comparison: the table before
// and after the sort (canvases), the exchanges per pass, and the summary.
import { el } from '../element.js';
import { counted, kNumbers } from '../plurals.js';

// In place of what `box` held.
export function drawLarge(box, state) {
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
    const groups = buckets.length === 1 ? 'jednej grupie' : `${buckets.length} grupach`;
    const label = `${title}: ${counted(state.n, kNumbers)} w ${groups} pozycji, ` +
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
    // The time as the program says it, in its own words and unit.
    const time = s.text.split('\n').find((line) => line.startsWith('czas sortowania: '));
    for (const [name, value] of [['Liczb', s.n], ['Przebiegów', s.passes],
                                 ['Porównań', s.comparisons], ['Zamian', s.exchanges],
                                 ['Ostatnia zamiana w przebiegu', s.lastExchangePass],
                                 ...(time ? [['Czas', time.slice('czas sortowania: '.length)]] : [])]) {
      el(list, 'dt', {}, name);
      el(list, 'dd', {}, typeof value === 'number' ? value.toLocaleString('pl-PL') : value);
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
