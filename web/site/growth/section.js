// How the cost grows with n: the program run in the page on tables of 10 to
// 999 999 random numbers, and what each run's records say (comparisons,
// exchanges and the sort's time; the search's probes and a linear search's
// checks) plotted on log scales beside n(n-1), n(n-1)/2 and [log2 n] + 1,
// with a table of the same for a screen reader. The small sizes run on a
// click, the large ones on another, with the program's progress shown.
import { el } from '../element.js';
import { sortsOn } from '../cores.js';
import { drawPanel, swatch } from './plot.js';
import { decadeSpan, countLabel, powerLabel, timePowerLabel } from './scale.js';
import { CostRuns } from './runs.js';
import { kCurves, kLargeSizes, kSizesSpan, kSmallSizes, curvePoints, halvingSteps,
         measuredWords, pointWords, runInput, squareThrough, tableOf } from './points.js';

const kMostThreads = 16;  // the program's bound (threads-web.cc)

export class CostPlot {
  // `threads()`: whether the page's program runs on threads now;
  // `missing`: why the program cannot run here at all, or null.
  constructor(section, { threads, missing }) {
    this.section = section;
    this.points = new Map();  // by n
    this.runs = new CostRuns(threads);
    this.busy = false;
    this.stopping = false;
    this.build(missing);
    this.redraw();
    const panels = this.panelsBox;
    // Drawn again at each width, so that labels keep their size.
    if (typeof ResizeObserver === 'function') {
      let width = 0;
      new ResizeObserver(() => {
        if (panels.clientWidth !== width) {
          width = panels.clientWidth;
          this.redraw();
        }
      }).observe(panels);
    } else {
      addEventListener('resize', () => this.redraw());
    }
  }

  build(missing) {
    const s = this.section;
    s.dataset.state = 'idle';
    el(s, 'h2', { id: 'growth-title' }, 'Jak koszt rośnie z n');
    el(s, 'p', {}, 'Każdy punkt to prawdziwe uruchomienie tego programu na tej stronie: ' +
       'n losowych liczb, a potem jedna z nich do wyszukania. Obie osie są logarytmiczne: ' +
       'każda kolejna kreska to 10 razy więcej. [x] to część całkowita liczby x.');
    const actions = el(s, 'div', { class: 'growth-actions' });
    const button = (what, text) => {
      const b = el(actions, 'button', { type: 'button', 'data-measure': what }, text);
      b.addEventListener('click', () => this.act(what));
      return b;
    };
    this.smallButton = button('small', 'Zmierz n od 10 do 5000');
    this.largeButton = button('large', 'Zmierz duże n: 10 000 – 999 999');
    this.stopButton = button('stop', 'Przerwij pomiary');
    this.stopButton.disabled = true;
    el(s, 'p', { class: 'growth-note' }, 'Pomiary dużych n trwają długo: sortowanie bąbelkowe ' +
       '999 999 liczb to prawie bilion porównań (od kilku sekund do kilku minut).');
    this.progress = el(s, 'p', { class: 'growth-progress', role: 'status' });
    this.said = el(s, 'p', { class: 'growth-said', 'aria-live': 'polite' });
    this.faults = el(s, 'ul', { class: 'growth-faults' });
    if (missing) {
      this.smallButton.disabled = this.largeButton.disabled = true;
      this.said.textContent = 'Pomiary nie są możliwe: ' + missing + '.';
    }
    this.panelsBox = el(s, 'div', { class: 'growth-panels' });
    this.panels = [
      ['sort', 'Sortowanie: porównania i zamiany', 'operacje'],
      ['time', 'Sortowanie: czas', 'czas'],
      ['search', 'Wyszukiwanie: sprawdzone liczby', 'sprawdzenia'],
    ].map(([key, title, yName]) => {
      const figure = el(this.panelsBox, 'figure', { class: 'growth-panel', 'data-panel': key });
      const caption = el(figure, 'figcaption', { id: `growth-${key}` }, title);
      const svg = el(figure, 'svg', { role: 'img', 'aria-labelledby': `growth-${key}`,
                                      'aria-describedby': 'growth-table-caption' });
      const legend = el(figure, 'ul', { class: 'legend' });
      return { key, yName, caption, svg, legend };
    });
    const tableBox = el(s, 'div', { class: 'growth-table', role: 'region', tabindex: '0',
                                    'aria-labelledby': 'growth-table-caption' });
    this.table = el(tableBox, 'table');
  }

  act(what) {
    if (what === 'stop') {
      this.stopping = true;
      this.runs.stop();
    } else {
      this.measure(what === 'small' ? kSmallSizes : kLargeSizes);
    }
  }

  setBusy(busy) {
    this.busy = busy;
    this.section.dataset.state = busy ? 'measuring' : 'done';
    this.smallButton.disabled = this.largeButton.disabled = busy;
    this.stopButton.disabled = !busy;
  }

  // Runs the program on each size in turn; a run that fails is said and
  // left out, and the others go on.
  async measure(sizes) {
    if (this.busy) return;
    // A button disabled under the focus would drop it: the keyboard's
    // place goes to the stop button, and back once the runs end.
    const from = document.activeElement;
    const ours = from === this.smallButton || from === this.largeButton;
    this.setBusy(true);
    if (ours) this.stopButton.focus();
    this.stopping = false;
    this.faults.replaceChildren();
    let measured = 0;
    let failed = 0;
    for (const [k, n] of sizes.entries()) {
      if (this.stopping) break;
      const doing = `Pomiar ${k + 1} z ${sizes.length}: n = ${countLabel(n)}`;
      this.progress.textContent = doing + '…';
      let outcome;
      try {
        outcome = await this.runs.measure(new Blob([runInput(n)]), (text) => {
          this.progress.textContent = doing + (text ? ': ' + text : '…');
        });
      } catch (error) {
        // A table the tab has no memory for, say: this size is left out.
        outcome = { fault: String(error.message || error) };
      }
      if (outcome.point && outcome.point.n !== n) {
        outcome.fault = `program posortował ${countLabel(outcome.point.n)} liczb`;
      } else if (outcome.point) {
        this.points.set(n, outcome.point);
        ++measured;
        this.said.textContent = pointWords(outcome.point);
        this.redraw();
        continue;
      }
      if (this.stopping) break;
      ++failed;
      el(this.faults, 'li', {}, `n = ${countLabel(n)}: pomiar się nie udał (${outcome.fault}); ` +
         'wykres pokazuje pozostałe.');
    }
    this.progress.textContent = '';
    this.said.textContent = measuredWords({ measured, sizes: sizes.length, failed,
                                            stopped: this.stopping }) + ' ' + this.threadsWords();
    this.setBusy(false);
    this.redraw();
    const lost = document.activeElement === this.stopButton || document.activeElement === document.body;
    if (ours && lost) from.focus();
  }

  threadsWords() {
    if (this.runs.withoutThreads) {
      return 'Pomiary na jednym rdzeniu procesora: ' + this.runs.withoutThreads + '.';
    }
    return sortsOn(this.runs.threads() ? Math.min(navigator.hardwareConcurrency || 1, kMostThreads) : 1);
  }

  redraw() {
    const points = [...this.points.values()].sort((a, b) => a.n - b.n);
    const of = (key) => points.filter((p) => p[key] !== null).map((p) => [p.n, p[key]]);
    const curve = (key) => curvePoints(kCurves[key].of, kSizesSpan);
    const times = of('ns');
    const series = {
      sort: [
        { key: 'pairs', class: 'ref-pairs', curve: true, label: kCurves.pairs.label, values: curve('pairs') },
        { key: 'half', class: 'ref-half', curve: true, label: kCurves.half.label, values: curve('half') },
        { key: 'comparisons', class: 'comparisons', mark: 'circle', label: 'porównania', values: of('comparisons') },
        { key: 'exchanges', class: 'exchanges', mark: 'square', label: 'zamiany', values: of('exchanges') },
      ],
      time: [{ key: 'ns', class: 'time', mark: 'circle', label: 'czas sortowania', values: times }],
      search: [
        { key: 'halving', class: 'ref-halving', curve: true, label: kCurves.halving.label,
          values: halvingSteps(kSizesSpan) },
        { key: 'probes', class: 'probes', mark: 'diamond', label: 'sprawdzone środki (wyszukiwanie binarne)',
          values: of('probes') },
      ],
    };
    if (times.length > 0) {
      series.time.unshift({ key: 'square', class: 'ref-square', curve: true,
                            label: 'c·n² przez punkt największego n',
                            values: curvePoints(squareThrough(times.at(-1)), kSizesSpan) });
    }
    // Drawn only where the program's records carry it.
    const linear = of('linearChecks');
    if (linear.length > 0) {
      series.search.push({ key: 'linearChecks', class: 'linear', mark: 'triangle',
                           label: 'wyszukiwanie liniowe (tabela w kolejności wpisania)',
                           values: linear });
    }
    const spans = { sort: [1, 1e12], time: decadeSpan(times.map(([, v]) => v), 3) ?? [1e3, 1e9],
                    search: [1, 1e6] };
    const labels = { sort: powerLabel, time: timePowerLabel, search: powerLabel };
    const width = Math.max(260, Math.floor(this.panels[0].svg.parentElement.clientWidth || 320));
    for (const panel of this.panels) {
      drawPanel(panel.svg, { yName: panel.yName, ySpan: spans[panel.key],
                             yLabel: labels[panel.key], series: series[panel.key] },
                width, `growth-clip-${panel.key}`);
      panel.legend.replaceChildren();
      for (const s of series[panel.key]) {
        const item = el(panel.legend, 'li', { 'data-series': s.key });
        swatch(item, s);
        item.append(' ' + s.label);
      }
    }
    if (points.length > 0 && linear.length === 0) {
      el(this.panels[2].legend, 'li', {}, 'Bez wyszukiwania liniowego: zapisy kroków tego ' +
         'programu nie podają jego liczby sprawdzeń.');
    }
    if (times.length < points.length) {
      el(this.panels[1].legend, 'li', {}, 'Brak punktu tam, gdzie sortowanie trwało krócej, niż zegar ' +
         'przeglądarki potrafi zmierzyć.');
    }
    this.drawTable(points);
  }

  drawTable(points) {
    const { columns, rows } = tableOf(points);
    const t = this.table;
    t.replaceChildren();
    el(t, 'caption', { id: 'growth-table-caption' },
       'Pomiary z wykresów: liczby z zapisów kroków programu, obok wzory');
    const head = el(el(t, 'thead'), 'tr');
    for (const name of columns) el(head, 'th', { scope: 'col' }, name);
    const body = el(t, 'tbody');
    if (rows.length === 0) {
      el(el(body, 'tr'), 'td', { colspan: columns.length }, 'Jeszcze nic nie zmierzono.');
    }
    for (const row of rows) {
      const tr = el(body, 'tr');
      row.forEach((cell, i) => el(tr, i === 0 ? 'th' : 'td', i === 0 ? { scope: 'row' } : {}, cell));
    }
  }
}
