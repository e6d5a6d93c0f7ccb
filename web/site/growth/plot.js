// One panel of the plot of the cost against n, in SVG: both axes
// logarithmic, n from 10 to 10^6 along the bottom, a grid line at each
// power of ten, the curves beside and the runs' points over them. Drawn to
// the width it is given, so that its labels keep their size on a phone.
import { el } from '../element.js';
import { decades, labelStep, logScale, powerLabel } from './scale.js';
import { kSizesSpan } from './points.js';

const kMargin = { left: 58, right: 14, top: 30, bottom: 54 };
const kFont = 13;

// A point's mark by series, so that the series differ by shape and not by
// colour alone.
const kMarks = {
  circle: (g, x, y) => el(g, 'circle', { cx: x, cy: y, r: 4.5 }),
  square: (g, x, y) => el(g, 'rect', { x: x - 4, y: y - 4, width: 8, height: 8 }),
  diamond: (g, x, y) => el(g, 'path', { d: `M${x} ${y - 6}L${x + 6} ${y}L${x} ${y + 6}L${x - 6} ${y}Z` }),
  triangle: (g, x, y) => el(g, 'path', { d: `M${x} ${y - 6}L${x + 6} ${y + 5}L${x - 6} ${y + 5}Z` }),
};

// The swatch of a series in its legend: its mark, or its curve's stroke.
export function swatch(parent, series) {
  const svg = el(parent, 'svg', { class: 'swatch', width: 28, height: 14, 'aria-hidden': 'true' });
  if (series.curve) el(svg, 'line', { class: series.class, x1: 1, y1: 7, x2: 27, y2: 7 });
  else kMarks[series.mark](el(svg, 'g', { class: `marks ${series.class}` }), 14, 7);
}

// Draws `panel` into `svg`, `width` pixels wide: { yName, ySpan: [lo, hi]
// (powers of ten), yLabel(k) for 10^k, series: [{ key, class, mark | curve,
// values: [[n, value]] }] }.
export function drawPanel(svg, panel, width, clipId) {
  svg.replaceChildren();
  const height = Math.round(Math.max(210, Math.min(300, width * 0.6)));
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  svg.setAttribute('width', width);
  svg.setAttribute('height', height);
  const [left, right] = [kMargin.left, width - kMargin.right];
  const [top, bottom] = [kMargin.top, height - kMargin.bottom];
  const x = logScale(kSizesSpan, [left, right]);
  const y = logScale(panel.ySpan, [bottom, top]);

  const grid = el(svg, 'g', { class: 'grid' });
  const labels = el(svg, 'g', { class: 'labels', 'font-size': kFont });
  const across = decades(kSizesSpan);
  const xStep = labelStep(across.length, right - left, 40);
  for (const [i, k] of across.entries()) {
    const at = x(10 ** k);
    el(grid, 'line', { x1: at, y1: top, x2: at, y2: bottom });
    if (i % xStep === 0) {
      el(labels, 'text', { x: at, y: bottom + kFont + 12, 'text-anchor': 'middle' }, powerLabel(k));
    }
  }
  const up = decades(panel.ySpan);
  const yStep = labelStep(up.length, bottom - top, kFont * 1.6);
  for (const [i, k] of up.entries()) {
    const at = y(10 ** k);
    el(grid, 'line', { x1: left, y1: at, x2: right, y2: at });
    if ((up.length - 1 - i) % yStep === 0) {
      el(labels, 'text', { x: left - 6, y: at + kFont * 0.35, 'text-anchor': 'end' },
         panel.yLabel(k));
    }
  }
  el(labels, 'text', { x: (left + right) / 2, y: height - 8, 'text-anchor': 'middle' },
     'n (skala logarytmiczna)');
  el(labels, 'text', { x: 4, y: kFont + 2 }, panel.yName);
  el(svg, 'rect', { class: 'frame', x: left, y: top, width: right - left, height: bottom - top });

  const clip = el(el(svg, 'defs'), 'clipPath', { id: clipId });
  el(clip, 'rect', { x: left, y: top, width: right - left, height: bottom - top });
  const inside = el(svg, 'g', { 'clip-path': `url(#${clipId})` });
  for (const series of panel.series) {
    const shown = series.values.filter(([n, v]) => n > 0 && v > 0);
    if (series.curve) {
      const d = shown.map(([n, v], k) => `${k ? 'L' : 'M'}${x(n).toFixed(1)} ${y(v).toFixed(1)}`);
      if (d.length > 1) el(inside, 'path', { class: `curve ${series.class}`, d: d.join('') });
      continue;
    }
    const g = el(svg, 'g', { class: `marks ${series.class}`, 'data-series': series.key });
    for (const [n, v] of shown) {
      const mark = kMarks[series.mark](g, x(n), y(v));
      mark.setAttribute('data-n', n);
      mark.setAttribute('data-value', v);
    }
  }
}
