// The plot of the cost against n, its pure parts: the log scales and their
// labels, the runs' input, the points read from a run's records, the
// curves beside them and the table.
//   node --test web/test/growth.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decadeSpan, decades, labelStep, logScale, powerLabel, timeLabel,
         timePowerLabel } from '../site/growth/scale.js';
import { CostRecords, halvingSteps, kCurves, kLargeSizes, kSmallSizes, measuredWords, pointWords,
         runInput, squareThrough, tableOf } from '../site/growth/points.js';
import { CostRuns } from '../site/growth/runs.js';
import { fixture } from './fixtures/step-log.mjs';

test('a log scale puts each power of ten an equal step apart, and the ends on the ends', () => {
  const x = logScale([10, 1e6], [50, 550]);
  for (const [value, at] of [[10, 50], [100, 150], [1e4, 350], [1e6, 550], [10 ** 3.5, 300]]) {
    assert.ok(Math.abs(x(value) - at) < 1e-9, `${value} at ${x(value)}`);
  }
  // Upwards on the screen: the larger value nearer the top.
  const y = logScale([1, 1e12], [300, 20]);
  assert.ok(Math.abs(y(1) - 300) < 1e-9 && Math.abs(y(1e12) - 20) < 1e-9);
  assert.deepEqual(decades([10, 1e6]), [1, 2, 3, 4, 5, 6]);
  assert.deepEqual(decades([1e3, 1e9]), [3, 4, 5, 6, 7, 8, 9]);
});

test('the time axis spans whole decades around the times, at least as wide as asked', () => {
  const cases = [
    // times (ns), least decades, span
    [[4.38e6], 3, [1e6, 1e9]],
    [[1e3, 999e3, 2e10], 3, [1e3, 1e11]],
    [[1e5, 1e6], 1, [1e5, 1e6]],          // ends on a power of ten: no decade more
    [[null, 0, 5e4], 1, [1e4, 1e5]],      // no time is no point
    [[null], 3, null],
  ];
  for (const [times, least, span] of cases) assert.deepEqual(decadeSpan(times, least), span, `${times}`);
});

test('labels: a decade as Polish writes it, times in their unit, and as many as fit', () => {
  const cases = [
    [powerLabel, 0, '1'], [powerLabel, 3, '1000'], [powerLabel, 4, '10⁴'], [powerLabel, 12, '10¹²'],
    [timePowerLabel, 0, '1 ns'], [timePowerLabel, 5, '100 µs'], [timePowerLabel, 6, '1 ms'],
    [timePowerLabel, 9, '1 s'], [timePowerLabel, 11, '100 s'],
    [timeLabel, 4.38e6, '4,38 ms'], [timeLabel, 999, '999 ns'], [timeLabel, 1.2345e10, '12,3 s'],
  ];
  for (const [label, value, text] of cases) assert.equal(label(value), text, `${label.name}(${value})`);
  // 13 decades on 200 px, labels 20 px apart: every other one; room for all: each.
  assert.equal(labelStep(13, 200, 20), 2);
  assert.equal(labelStep(6, 500, 48), 1);
  assert.equal(labelStep(6, 100, 48), 3);
});

test('a run\'s input: n numbers, none of them 0, the 0 that ends them, and one of them to find', () => {
  for (const n of [kSmallSizes[0], 1000, kLargeSizes[0]]) {
    const lines = runInput(n).split('\n');
    assert.equal(lines.pop(), '');
    const sought = Number(lines.pop());
    assert.equal(lines.pop(), '0');
    assert.equal(lines.length, n);
    const values = lines.map(Number);
    assert.ok(values.every((v) => Number.isInteger(v) && v !== 0 && Math.abs(v) <= 999999));
    assert.ok(values.includes(sought));
    // Random enough to sort: not already in order.
    assert.ok(values.some((v, i) => i > 0 && v < values[i - 1]));
    assert.equal(runInput(n), runInput(n), 'the same table each time');
  }
});

test('a point is the run\'s own sortEnd and result, whatever the batches\' breaks', () => {
  const text = fixture('large.jsonl');
  for (const cut of [1, text.indexOf('"e":"sortEnd"') + 5, text.length - 10]) {
    const records = new CostRecords();
    records.feed(text.slice(0, cut));
    if (cut === 1) assert.equal(records.point(), null);
    records.feed(text.slice(cut));
    assert.deepEqual(records.point(), { n: 30, comparisons: 870, exchanges: 50, ns: null,
                                        probes: 5, calls: 6, linearChecks: 30 });
  }
  // Records of a program older than the linear search's count.
  const older = new CostRecords();
  older.feed(text.replace('"linearChecks":30,', ''));
  assert.equal(older.point().linearChecks, null);
});

test('[log2 n] + 1 is drawn as its steps, rising at each power of two; the time beside n²', () => {
  const steps = halvingSteps([10, 100]);
  assert.deepEqual(steps, [[10, 4], [16, 4], [16, 5], [32, 5], [32, 6], [64, 6], [64, 7], [100, 7]]);
  const cases = [[1, 1], [2, 2], [3, 2], [1023, 10], [1024, 11], [999999, 20]];
  for (const [n, value] of cases) assert.equal(kCurves.halving.of(n), value, `n = ${n}`);
  // The time's guide goes through its point, and four times as high at twice n.
  const guide = squareThrough([5000, 4.38e6]);
  assert.equal(guide(5000), 4.38e6);
  assert.equal(guide(10000), 4 * 4.38e6);
});

test('the table: a row a point in the order of n; the linear search\'s column only where a record has it', () => {
  const point = (n, linearChecks, ns) => ({ n, comparisons: n * (n - 1), exchanges: 7, ns,
                                            probes: 3, calls: 4, linearChecks });
  const older = tableOf([point(20, null, 2.5e6), point(10, null, null)]);
  assert.equal(older.columns.includes('wyszukiwanie liniowe'), false);
  assert.deepEqual(older.rows.map((row) => row[0]), ['10', '20']);
  assert.deepEqual(older.rows[0], ['10', '90', '90', '7', '45', '—', '3', '4']);
  assert.equal(older.rows[1][5], '2,5 ms');
  const mixed = tableOf([point(10000, 5000, null), point(10, null, null)]);
  assert.equal(mixed.columns.at(-1), 'wyszukiwanie liniowe');
  assert.deepEqual(mixed.rows.map((row) => row.at(-1)), ['—', '5000']);
  // Grouped as Polish groups them, with spaces that never break a number.
  assert.deepEqual(mixed.rows[1].slice(0, 3),
                   ['10\u00a0000', '99\u00a0990\u00a0000', '99\u00a0990\u00a0000']);
});

test('a point in words: each count under its own name, the time or why it is missing', () => {
  const point = { n: 10000, comparisons: 99990000, exchanges: 24981234, ns: 2.5e6, probes: 14,
                  calls: 15, linearChecks: 4321 };
  const cases = [
    [point, 'n = 10 000: porównania 99 990 000, zamiany 24 981 234, czas 2,5 ms, ' +
            'sprawdzone środki 14, wyszukiwanie liniowe 4321.'],
    [{ ...point, n: 10, comparisons: 90, exchanges: 21, ns: null, probes: 3, linearChecks: null },
     'n = 10: porównania 90, zamiany 21, czas za krótki dla zegara przeglądarki, ' +
     'sprawdzone środki 3.'],
  ];
  for (const [given, words] of cases) assert.equal(pointWords(given).replace(/\u00a0/g, ' '), words);
});

// run.js's Run stood in for: `script(listener, options)` plays what the
// program does once given its file.
function standIn(script) {
  const runs = [];
  const start = (options, listener) => {
    const run = { options, stopped: false, stop() { this.stopped = true; },
                  giveFile: () => queueMicrotask(() => script(listener, options)) };
    runs.push(run);
    return run;
  };
  return { runs, start };
}

const bytes = (text) => new TextEncoder().encode(text);

test('the plot\'s runs: a point at the program\'s end, a fault otherwise, one thread after a threaded start fails', async () => {
  const records = fixture('large.jsonl');
  const point = { n: 30, comparisons: 870, exchanges: 50, ns: null, probes: 5, calls: 6,
                  linearChecks: 30 };
  const answer = (l) => { l.out(bytes('x')); l.steps(records); l.exit(0, 0); };
  const cases = [
    // what the program does (given whether it has threads), whether the
    // page has threads, the outcomes of two measures in a row, whether
    // each run had threads, what the runs say of threads
    ['answers', answer, true, [{ point }, { point }], [true, true], null],
    ['ends with no result', (l) => { l.steps(records.split('\n')[0] + '\n'); l.exit(0, 0); }, true,
     [{ fault: 'program zakończył działanie bez wyniku, kod wyjścia 0' }], [true], null],
    ['fails after its records', (l) => { l.steps(records); l.exit(1, 0); }, true,
     [{ fault: 'program zakończył działanie bez wyniku, kod wyjścia 1' }], [true], null],
    ['cannot start on threads', (l, o) => (o.threads ? l.error('brak pamięci') : answer(l)), true,
     [{ point }, { point }], [true, false, false],
     'wersja programu na wiele rdzeni nie uruchomiła się (brak pamięci)'],
    ['aborts on threads after it has written', (l, o) => {
      if (!o.threads) return answer(l);
      l.out(bytes('x'));
      l.abort('OOM');
    }, true, [{ point }, { point }], [true, false, false], 'wersja programu na wiele rdzeni przerwała pracę (OOM)'],
    ['fails on one thread after it has written', (l) => { l.out(bytes('x')); l.error('zepsuty'); },
     false, [{ fault: 'zepsuty' }], [false], null],
    ['aborts on one thread', (l) => l.abort('OOM'), false, [{ fault: 'OOM' }], [false], null],
  ];
  for (const [name, script, threadsNow, outcomes, threads, without] of cases) {
    const { runs, start } = standIn(script);
    const costRuns = new CostRuns(() => threadsNow, start);
    for (const outcome of outcomes) {
      const got = await costRuns.measure(new Blob(['1 0 1\n']), () => {});
      assert.deepEqual(got.point ?? { fault: got.fault }, outcome.point ?? outcome, name);
    }
    assert.deepEqual(runs.map((r) => r.options.threads), threads, name);
    assert.deepEqual(runs.map((r) => [r.options.args, r.options.terminal]),
                     runs.map(() => [['--kroki'], false]), name);
    assert.ok(runs.every((r) => r.stopped), `${name}: every run ended`);
    assert.equal(costRuns.withoutThreads, without, name);
  }
});

test('the plot\'s run shows the program\'s progress line, and is stopped on request', async () => {
  const { runs, start } = standIn((l) => l.err(bytes('\rsortowanie: 40%')));
  const costRuns = new CostRuns(() => false, start);
  const heard = [];
  const measured = costRuns.measure(new Blob(['1 0 1\n']), (text) => {
    heard.push(text);
    if (text) costRuns.stop();
  });
  assert.deepEqual(await measured, { fault: 'przerwano' });
  assert.deepEqual(heard, ['sortowanie: 40%', '']);
  assert.equal(runs[0].stopped, true);
});

test('a run the browser refuses to start is a fault, tried once more on one thread', async () => {
  const asked = [];
  const costRuns = new CostRuns(() => true, (options) => {
    asked.push(options.threads);
    throw new Error('za dużo wątków roboczych');
  });
  const outcome = await costRuns.measure(new Blob(['1 0 1\n']), () => {});
  assert.equal(outcome.fault, 'za dużo wątków roboczych');
  assert.deepEqual(asked, [true, false]);
});

test('a round of measurements is said with every size that failed and whether it was stopped', () => {
  const cases = [
    [{ measured: 9, sizes: 9, failed: 0, stopped: false }, 'Zmierzono 9 z 9 rozmiarów.'],
    [{ measured: 8, sizes: 9, failed: 1, stopped: false }, 'Zmierzono 8 z 9 rozmiarów. Nie udało się: 1.'],
    [{ measured: 0, sizes: 7, failed: 7, stopped: false }, 'Zmierzono 0 z 7 rozmiarów. Nie udało się: 7.'],
    [{ measured: 3, sizes: 7, failed: 0, stopped: true }, 'Zmierzono 3 z 7 rozmiarów. Pomiary przerwano.'],
    [{ measured: 2, sizes: 7, failed: 1, stopped: true },
     'Zmierzono 2 z 7 rozmiarów. Nie udało się: 1. Pomiary przerwano.'],
  ];
  for (const [round, words] of cases) assert.equal(measuredWords(round), words, JSON.stringify(round));
});
