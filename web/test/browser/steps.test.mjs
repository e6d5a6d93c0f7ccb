// The steps' picture: the switch, each step drawn, shared addresses,
// the keys, the pass table's downloads, the large mode, the bars' motion.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { launch } from '../../tools/browsers.mjs';
import {
  axeFindsNothing, browser, consoleErrors, drawn, engine, generator, giveFile, native, nativeRun,
  nothingForeign, open, pressAtPause, result, servers, stepRecords, test, transition, typeKeys,
  viewport, waitForGreeting, withSharedMemory,
} from './setup.mjs';

test('the steps switch runs the program with --kroki', async () => {
  const page = await open();
  await page.check('#steps');
  const input = '5 3 8 0 8\n';
  const run = await giveFile(page, input);
  const plain = nativeRun(input);
  const steps = run.out.split('\n').filter((line) => line.startsWith('| '));
  assert.ok(steps.some((line) => line.includes('zamian')), run.out);
  assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
               plain.out);
  // The steps but the sort's time, what it measures and the kernel that
  // sorted (a processor's own in a console, WebAssembly's here; a browser's
  // clock may be too coarse for it, and then that is all it says), as the
  // native program shows them.
  const noTime = (lines) => lines.filter((line) =>
    !/^\| (czas sortowania|na jedno porownanie|\(przy tak malym n|zmierzono szybka|\(wersja sortowania|\(przy tylu liczbach)/
      .test(line));
  const native = nativeRun(input, ['--kroki']).out.split('\n')
    .filter((line) => line.startsWith('| '));
  assert.deepEqual(noTime(steps), noTime(native));
  assert.equal(run.status, 0);
  await page.close();
});

const slotsFrom = (first, last) =>
  Array.from({ length: Math.max(0, last - first + 1) }, (_, k) => first + k);

// The picture after each record, against the record itself: the pair it
// names marked, holding the values it names, exchanged as it says; the
// sorted tail from the pass's end; the search's range and middle. The
// values drawn after the sort are the native program's sorted listing.
function checkDrawn(now, before, record, k, records, ctx) {
  assert.equal(now.step, `${k + 1} z ${records.length}`);
  // The console prints a comparison and a pass's beginning only up to 10
  // numbers: the step box quotes no line it did not print.
  const printed = !['compare', 'pass'].includes(record.e) || ctx.n <= 10;
  assert.equal(now.quote, printed ? record.text : '');
  assert.match(now.quoteFont, /monospace/);
  // The live region says the step in words, never the console's symbols.
  assert.equal(now.said.startsWith('Szczegół obrazka: '), !printed, now.said);
  assert.doesNotMatch(now.said, /<|>|->|\.\.|\[log2|srodek|wywolanie|-\d/, now.said);
  if (record.e === 'compare') {
    const slot = (i, v) => `Tab[${i}] = ${v.toLocaleString('pl-PL').replace('-', '\u2212')}`;
    assert.ok(now.said.includes(`${slot(record.i, record.left)} `) &&
              now.said.includes(`${slot(record.i + 1, record.right)}: `) &&
              now.said.endsWith(record.exchanged ? ': zamiana.' : ': bez zamiany.'), now.said);
  }
  const n = ctx.n;
  if (record.e === 'sort') {
    assert.deepEqual(now.values, record.values);
  } else if (record.e === 'compare') {
    const i = record.i;
    assert.deepEqual(before.values.slice(i - 1, i + 1), [record.left, record.right]);
    assert.deepEqual(now.values.slice(i - 1, i + 1),
                     record.exchanged ? [record.right, record.left] : [record.left, record.right]);
    const rest = (values) => values.filter((_, slot) => slot !== i - 1 && slot !== i);
    assert.deepEqual(rest(now.values), rest(before.values));
  } else if (record.e === 'passEnd') {
    ctx.sortedFrom = record.sortedFrom;
  } else if (record.e === 'sortEnd') {
    ctx.sortedFrom = 1;
    assert.deepEqual(now.values, ctx.sorted);
  } else if (record.e === 'call') {
    ctx.calls.push([record.depth, record.lower, record.upper]);
  }
  if (record.e !== 'compare') assert.deepEqual(now.values, before ? before.values : now.values);
  assert.deepEqual(now.compared, record.e === 'compare' ? [record.i, record.i + 1] : []);
  const searching = ctx.calls.length > 0;
  assert.deepEqual(now.sorted, searching ? slotsFrom(1, n)
                                         : ctx.sortedFrom ? slotsFrom(ctx.sortedFrom, n) : []);
  assert.deepEqual(now.calls, ctx.calls);
  const probe = record.e === 'call' && !record.empty;
  assert.deepEqual(now.range, probe ? [record.lower, record.upper] : null);
  assert.deepEqual(now.middle, probe ? [record.middle] : []);
  if (probe) assert.equal(now.values[record.middle - 1], record.value);
  const found = record.e === 'result' && record.position > 0;
  assert.deepEqual(now.found, found ? [record.position] : []);
  assert.deepEqual(now.equal, found ? slotsFrom(record.equalFrom, record.equalTo) : []);
}

// What the step box and the call rows show beside drawn(): the page's own
// words after the program's lines, the call row marked as the step's, and
// the slots each row's range bar covers, from its drawn box.
function shownBeside(page) {
  return page.evaluate(() => {
    const box = document.getElementById('picture');
    for (const animation of box.getAnimations({ subtree: true })) animation.finish();
    // The word over a compared pair: whether its box holds the gap between them.
    const pair = [...box.querySelectorAll('svg.bars .bar.compared rect')]
      .map((rect) => rect.getBoundingClientRect()).sort((a, b) => a.left - b.left);
    const word = box.querySelector('svg.bars text.mark').getBoundingClientRect();
    const gap = pair.length === 2 ? (pair[0].right + pair[1].left) / 2 : null;
    const rows = [...box.querySelectorAll('.call-rows li')];
    return {
      own: box.querySelector('figcaption .page-words')?.textContent ?? '',
      words: rows.map((row) => row.querySelector('.words').textContent),
      // Each bar on its side of the zero line: up for a value of 0 or more.
      sides: [...box.querySelectorAll('svg.bars .bar')].map((bar) => {
        const zero = Number(box.querySelector('svg.bars .axis line.zero').getAttribute('y1'));
        const rect = bar.querySelector('rect');
        const [top, height] = [Number(rect.getAttribute('y')), Number(rect.getAttribute('height'))];
        const up = top + height <= zero + 0.01;
        const down = top >= zero - 0.01;
        return up === down ? 'across' : (up === Number(bar.dataset.value) >= 0) ? 'its own' : 'wrong';
      }),
      range: box.querySelector('svg.bars .range:not(.gone) text')?.textContent ?? null,
      mark: box.querySelector('svg.bars text.mark')?.textContent ?? '',
      overPair: gap === null ? null : word.left <= gap && gap <= word.right,
      result: box.querySelector('.calls .result')?.textContent ?? null,
      current: rows.flatMap((row, k) => (row.classList.contains('current') ? [k + 1] : [])),
      bars: rows.map((row) => {
        const part = row.querySelector('svg.range-bar rect.part');
        if (!part) return null;
        const n = Math.max(box.querySelectorAll('svg.bars .bar').length, 1);
        const at = (x) => Math.round((Number(x) / 400) * n);
        const x = Number(part.getAttribute('x'));
        return [at(x) + 1, at(x + Number(part.getAttribute('width')))];
      }),
    };
  });
}

function checkBeside(beside, now, record, ctx) {
  // The table as the step leaves it, in the page's words, once.
  assert.equal(beside.own, 'Tab: ' + now.values.join(', '));
  assert.deepEqual(beside.current, record.e === 'call' ? [ctx.calls.length] : []);
  assert.deepEqual(beside.sides, now.values.map(() => 'its own'));
  const probe = record.e === 'call' && !record.empty;
  assert.equal(beside.range, probe ? `przedział ${record.lower}..${record.upper}` : null);
  // The word over the marked bars: the comparison's outcome, the middle's value.
  assert.equal(beside.mark, record.e === 'compare' ? (record.exchanged ? '⇄ zamiana' : '≤ bez zamiany')
    : probe ? `środek: ${record.value} ${record.order} ${record.sought}` : '');
  assert.equal(beside.overPair, record.e === 'compare' ? true : null);
  assert.equal(beside.result, record.e !== 'result' ? null : record.position < 0
    ? 'Wynik: -1 (liczby nie ma w tablicy)' : `Wynik: pozycja ${record.position}`);
  const calls = ctx.callRecords.slice(0, ctx.calls.length);
  assert.deepEqual(beside.bars, calls.map((call) => (call.empty ? null : [call.lower, call.upper])));
  // Each row says its call and, where it probed, the middle's own value.
  assert.deepEqual(beside.words, calls.map((call) => {
    const head = `wyszukanie(${call.lower}, ${call.upper}, ${call.sought})`;
    return call.empty ? head + ': pusty przedział'
      : `${head}: środek ${call.middle}, Tab[${call.middle}] = ${call.value} ${call.order} ${call.sought}`;
  }));
}

function sortedListing(out) {
  const lines = out.split('\n');
  const at = lines.indexOf('Wprowadzone liczby po posortowaniu');
  return lines[at + 1].split(/[,\s]+/).filter(Boolean).map(Number);
}

// Small tables, duplicates and the int32 limits among them, and a number
// to find that is there or not.
function randomSmallTable(r, n) {
  const values = [];
  for (let i = 0; i < n; ++i) {
    const pick = r.below(10);
    values.push(pick === 0 ? 2147483647 : pick === 1 ? -2147483648 : (r.below(19) - 9) || 4);
  }
  const sought = n > 0 && r.below(2) === 0 ? r.pick(values) : r.below(21) - 10;
  return values.join(' ') + ' 0\n' + sought + '\n';
}

test('the picture draws each of the program\'s steps, and a step back shows the same', async (t) => {
  const page = await open();
  await page.check('#steps');
  const r = generator(25);
  for (const n of [0, 1, 2 + r.below(6), 8 + r.below(8), 20]) {
    const input = randomSmallTable(r, n);
    await t.test(`${n} numbers: ${JSON.stringify(input)}`, async () => {
      const run = await giveFile(page, input);
      const records = stepRecords(await page.evaluate(() => wbPage.steps));
      const ctx = { n, sortedFrom: 0, calls: [], callRecords: records.filter((x) => x.e === 'call'),
                    sorted: sortedListing(nativeRun(input).out) };
      assert.equal(run.status, 0);
      assert.equal(records[0].e, 'sort');
      assert.equal(records[records.length - 1].e, 'result');
      await page.focus('#picture svg.bars');
      await page.keyboard.press('Home');
      const states = [];
      for (let k = 0; k < records.length; ++k) {
        if (k > 0) await page.keyboard.press('ArrowRight');
        const now = await drawn(page);
        checkDrawn(now, states[k - 1], records[k], k, records, ctx);
        checkBeside(await shownBeside(page), now, records[k], ctx);
        states.push(now);
      }
      for (let k = records.length - 2; k >= 0; --k) {
        await page.keyboard.press('ArrowLeft');
        assert.deepEqual(await drawn(page), states[k], `back to step ${k + 1}`);
      }
    });
  }
  await page.close();
});

test('the steps switch restarts a run that has had no input, and no other', async () => {
  const page = await open();
  await page.check('#steps');
  await page.waitForFunction(() => wbPage.runs === 2);
  await waitForGreeting(page);
  await page.focus('#terminal textarea');
  await typeKeys(page, '5 3 8 0 8\n');
  await page.waitForFunction(() => wbPage.steps.includes('"e":"result"'));
  await page.waitForFunction(() => document.querySelector('#picture [data-counter="Krok"]'));
  // With numbers typed, the switch waits for the next run.
  await page.uncheck('#steps');
  assert.equal(await page.evaluate(() => wbPage.runs), 2);
  assert.equal(await page.textContent('#picture .picture-note'),
               'Od następnego uruchomienia program nie pokaże kroków.');
  // The link is the run's own numbers, with the switch as it now stands.
  assert.equal(new URL(await page.url()).hash, '#kroki=0&liczby=5,3,8&szukana=8');
  await page.close();
});

// A teacher's link, and what a link may not carry.
test('a shared address opens its example, and an address that is not numbers is refused', async (t) => {
  const cases = [
    { hash: '#kroki=1&liczby=7,7,7&szukana=7', numbers: [7, 7, 7], steps: true },
    { hash: '#kroki=1&liczby=3,-1,2&szukana=9', numbers: [3, -1, 2], steps: true },
    { hash: '#kroki=0&liczby=5,-2,9&szukana=9', numbers: [5, -2, 9], steps: false },
    // Each refused for its fault, named.
    { hash: '#kroki=1&liczby=1,alert(1)&szukana=7', fault: /liczba 2: „alert\(1\)” nie jest liczbą całkowitą/ },
    { hash: '#liczby=' + '1,'.repeat(1000) + '1&szukana=1', fault: /1001 liczb, a link mieści najwyżej 1000 liczb/ },
    { hash: '#kroki=1&liczby=1,99999999999&szukana=1', fault: /poza zakresem od -2147483648 do 2147483647/ },
    { hash: '#liczby=4,0,2&szukana=1', fault: /liczba 2 to 0, a 0 kończy liczby/ },
    { hash: '#kroki=1&liczby=4,2', fault: /brak szukanej liczby/ },
  ];
  for (const c of cases) {
    await t.test(c.hash.slice(0, 50), async () => {
      const page = await open('isolated', { hash: c.hash });
      await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1);
      if (c.fault) {
        await waitForGreeting(page);
        assert.equal(await page.getAttribute('#status', 'role'), 'status');
        assert.match(await page.textContent('#status'), /Adres strony pominięty: /);
        assert.match(await page.textContent('#status'), c.fault);
        assert.equal(await page.evaluate(() => wbPage.running), true);
      } else {
        const run = await result(page);
        const expected = nativeRun(c.numbers.join(' ') + ' 0\n' + c.hash.match(/szukana=(-?\d+)/)[1] + '\n');
        assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
                     expected.out);
        assert.equal(await page.isChecked('#steps'), c.steps);
        assert.equal(new URL(await page.url()).hash, c.hash);
        if (!c.steps) {
          assert.equal(await page.evaluate(() => wbPage.steps), '');
          await page.close();
          return;
        }
        await page.click('#picture [data-do="end"]');
        const now = await drawn(page);
        assert.deepEqual(now.values, sortedListing(run.out));
        if (c.numbers.join() === '7,7,7') {
          // Why the answer is 2: the first middle holds the 7.
          assert.deepEqual(now.found, [2]);
          assert.deepEqual(now.equal, [1, 2, 3]);
          assert.match(await page.textContent('#picture figcaption'), /zwraca 2; ta liczba stoi na pozycjach 1\.\.3/);
        }
      }
      await page.close();
    });
  }
});

// A run's own table, typed or dropped, goes into the address once the
// program has answered, and the link opens the same table; the page that
// made the run, reloaded, starts at the terminal again.
test("a typed or dropped run's link reopens the same table, and a reload the terminal", async (t) => {
  const cases = [
    // name, how it is given, its input, what the link carries
    ['typed, with a word skipped', 'typed', '5 -3 abc 2147483647\n0\n-3\n',
     '#kroki=0&liczby=5,-3,2147483647&szukana=-3'],
    ['dropped, with the steps', 'dropped', '-2147483648\t8 8\r\n0 x 4\n', '#kroki=1&liczby=-2147483648,8,8&szukana=4'],
  ];
  for (const [name, how, input, hash] of cases) {
    await t.test(name, async () => {
      const page = await open();
      if (hash.includes('kroki=1')) {
        await page.check('#steps');
        await page.waitForFunction(() => wbPage.runs === 2);
        await waitForGreeting(page);
      }
      if (how === 'typed') {
        await page.focus('#terminal textarea');
        await typeKeys(page, input);
        await page.waitForFunction(() => location.hash.includes('szukana'));
        await pressAtPause(page);
        await result(page);
      } else {
        await giveFile(page, input, true);
        await page.waitForFunction(() => location.hash.includes('szukana'));
      }
      assert.equal(new URL(await page.url()).hash, hash);
      const link = await open('isolated', { hash });
      await link.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1);
      const run = await result(link);
      const [, numbers, sought] = hash.match(/liczby=([^&]*)&szukana=(.*)/);
      assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
                   nativeRun(numbers.replace(/,/g, ' ') + ' 0\n' + sought + '\n').out);
      assert.equal(await link.isChecked('#steps'), hash.includes('kroki=1'));
      await link.close();
      // Replayed, the run would take the input and leave typed keys unechoed.
      await page.reload();
      await waitForGreeting(page);
      assert.equal(await page.evaluate(() => wbPage.runs), 1);
      assert.equal(await page.isChecked('#steps'), hash.includes('kroki=1'));
      assert.equal(new URL(await page.url()).hash, hash.includes('kroki=1') ? '#kroki=1' : '');
      await typeKeys(page, '4');
      await page.waitForFunction(() => wbPage.screen().includes('4'));
      await page.close();
    });
  }
});

test('the keyboard alone runs an example and steps through it; reduced motion does not animate', async (t) => {
  const page = await open();
  // From the terminal, Tab leads to the examples and the picture.
  const onExample = () => page.evaluate(() => document.activeElement.matches('#examples button') &&
                                              document.activeElement.textContent.includes('Odwrócone'));
  for (let i = 0; i < 20 && !(await onExample()); ++i) {
    await page.keyboard.press('Tab');
  }
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => wbPage.runs === 2 && !wbPage.running);
  assert.equal(await page.isChecked('#steps'), true);
  const onSvg = () => page.evaluate(
    () => document.activeElement === document.querySelector('#picture svg.bars'));
  for (let i = 0; i < 30 && !(await onSvg()); ++i) {
    await page.keyboard.press('Tab');
  }
  assert.equal(await onSvg(), true);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal((await drawn(page)).step.split(' ')[0], '3');
  await page.keyboard.press('n');  // to the end of the pass
  assert.match(await page.textContent('#picture figcaption'), /^Program wypisał:po przebiegu 1 \(/);
  // On to the last pass's end, and from there to the sort's summary, not
  // past it to the search.
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  const passEnds = records.filter((record) => record.e === 'passEnd');
  for (let pass = 2; pass <= passEnds.length; ++pass) await page.keyboard.press('n');
  assert.match((await drawn(page)).said, new RegExp(`^Po przebiegu ${passEnds.length}: `));
  await page.keyboard.press('n');
  assert.match((await drawn(page)).said, /^Koniec sortowania: /);
  await page.keyboard.press('End');
  assert.deepEqual((await drawn(page)).found, [3]);
  // Played from the last step, it starts again from the first (read in the
  // click's own turn, before the next step is due).
  const replayed = await page.evaluate(() => {
    const play = document.querySelector('#picture [data-do="play"]');
    play.click();
    const step = document.querySelector('#picture [data-counter="Krok"] strong').textContent;
    play.click();
    return step;
  });
  assert.equal(replayed.split(' ')[0], '1');
  await page.keyboard.press('Home');
  // Play, then pause, from the keyboard: it moves on by itself.
  await page.keyboard.press('+');
  await page.keyboard.press('k');
  await page.waitForFunction(() => document.querySelector('#picture [data-counter="Krok"] strong')
    .textContent.startsWith('4 '));
  await page.keyboard.press('k');
  assert.equal(await page.getAttribute('#picture [data-do="play"]', 'aria-pressed'), 'false');
  assert.notEqual(await transition(page), '0s');
  // Reduced motion: emulated in this page where the driver can, else in a
  // browser that prefers it from its start, else not at all, and said so.
  const { emulateReducedMotion, reducedMotionAtLaunch } = browser.capabilities;
  await t.test('with reduced motion the bars move without animation', {
    skip: !emulateReducedMotion && !reducedMotionAtLaunch &&
      `${browser.version}: its driver cannot make the page prefer reduced motion`,
  }, async () => {
    if (emulateReducedMotion) {
      await page.emulateReducedMotion(true);
      assert.equal(await transition(page), '0s');
      await page.emulateReducedMotion(false);
      return;
    }
    const still = await launch(engine, { viewport, reducedMotion: true,
                                 sharedMemory: withSharedMemory });
    try {
      const other = await still.newPage();
      other.on('consoleError', (text) => consoleErrors.push(text));
      await other.goto(servers.isolated.url + '?test');
      await waitForGreeting(other);
      await other.click('#examples button', { hasText: 'Odwrócone' });
      await other.waitForFunction(() => wbPage.runs === 2 && !wbPage.running);
      assert.equal(await transition(other), '0s');
      await other.close();
    } finally {
      await still.close();
    }
  });
  await page.close();
});

// The pass table, from the steps: the table before, then after every pass
// the exchanges it made and the table as the records leave it.
test('the pass table downloads as CSV and Markdown, blank for students, and as worksheets to print', async () => {
  const page = await open();
  await page.check('#steps');
  await page.waitForFunction(() => wbPage.runs === 2);
  // A word skipped, for a message beside the worksheets.
  await giveFile(page, 'abc 12 -5 30 8 19 3 0 10\n', true);
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  let values = records[0].values.slice();
  const rows = [['0', '', ...values.map(String)]];
  for (const record of records) {
    if (record.e === 'compare' && record.exchanged) {
      values[record.i - 1] = record.right;
      values[record.i] = record.left;
    } else if (record.e === 'passEnd') {
      rows.push([String(record.pass), String(record.exchanges), ...values.map(String)]);
    }
  }
  const header = ['przebieg', 'zamian', ...values.map((_, k) => `Tab[${k + 1}]`)];
  // Each file as the page hands it to the browser to save: the anchor's
  // click caught in the page, the blob it leads to read there, the same
  // way in every engine.
  await page.evaluate(() => {
    const files = [];
    window.downloads = files;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.download || !this.href.startsWith('blob:')) return click.call(this);
      const name = this.download;
      fetch(this.href).then((r) => r.arrayBuffer()).then((buffer) => files.push({
        name, bytes: [...new Uint8Array(buffer, 0, 3)],
        text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(buffer) }));
    };
  });
  const read = async (label) => {
    const count = await page.evaluate(() => downloads.length);
    await page.click('#picture .downloads button', { hasText: label });
    await page.waitForFunction((n) => downloads.length > n, count);
    return page.evaluate(() => downloads[downloads.length - 1]);
  };
  // The CSV as a Polish spreadsheet opens it: UTF-8 by its byte-order
  // mark, a row a line, a column at each semicolon.
  const csv = await read('Tabela przebiegów (CSV)');
  assert.equal(csv.name, 'przebiegi.csv');
  assert.deepEqual(csv.bytes, [0xef, 0xbb, 0xbf]);
  assert.deepEqual(csv.text.slice(1).split('\r\n').map((line) => line.split(';')),
                   [header, ...rows, ['']]);
  const blankFile = await read('Pusta tabela dla uczniów (Markdown)');
  assert.equal(blankFile.name, 'przebiegi-pusta.md');
  const blank = blankFile.text;
  const lines = blank.trimEnd().split('\n');
  assert.equal(lines.length, rows.length + 2);
  assert.equal(lines[2], '| ' + rows[0].map((c) => c || ' ').join(' | ') + ' |');
  assert.equal(lines[3], '| ' + rows[1].map((c) => c || ' ').join(' | ') + ' |');
  assert.match(lines[4], /^\| 2 \|( +\|)+$/);
  // The worksheets to print: the data, and a blank row for each pass, and
  // for each call of the search.
  const sheet = async (name) => {
    await page.click(`#picture [data-sheet="${name}"]`);
    return page.evaluate(() => {
      const box = document.querySelector('#picture .worksheet');
      return { shown: !box.hidden, title: box.querySelector('h2').textContent,
               text: box.textContent,
               rows: [...box.querySelectorAll('.worksheet-rows tbody tr')].map((tr) =>
                 [...tr.children].map((cell) => cell.textContent)) };
    });
  };
  const sort = await sheet('sort');
  assert.equal(sort.shown, true);
  assert.match(sort.title, /sortowanie/);
  assert.ok(sort.text.includes('Tablica (6 liczb): ' + rows[0].slice(2).join(', ')), sort.text);
  assert.deepEqual(sort.rows, [rows[0], ...rows.slice(1).map((row) => [row[0], ...row.slice(1).map(() => '')])]);
  const search = await sheet('search');
  assert.match(search.title, /wyszukiwanie/);
  assert.ok(search.text.includes('Szukana liczba: 10'), search.text);
  assert.deepEqual(search.rows.map((row) => row[0]),
                   records.filter((r) => r.e === 'call').map((_, k) => String(k + 1)));
  assert.ok(search.rows.every((row) => row.slice(1).every((cell) => cell === '')));
  // Axe, with the worksheet and the program's messages shown.
  assert.match(await page.textContent('#messages'), /pominieto 'abc'/);
  await axeFindsNothing(page);
  await page.close();
});

// What a user sees of the worksheets: the buttons shown, and the sheet
// shown, if any, by its title and the numbers on it.
const worksheetSeen = (page) => page.evaluate(() => {
  const seen = (e) => e !== null && e.getClientRects().length > 0;
  const box = document.querySelector('#picture .worksheet');
  return {
    buttons: [...document.querySelectorAll('#picture [data-sheet]')].filter(seen)
      .map((button) => button.dataset.sheet),
    sheet: seen(box) ? [box.querySelector('h2').textContent,
                        ...[...box.querySelectorAll('p')].map((p) => p.textContent)
                          .filter((text) => /^(Tablica|Szukana)/.test(text)),
                        [...box.querySelectorAll('.worksheet-slots td')].map((td) => td.textContent).join(' ')]
      : null,
  };
});

// The sheets' titles and numbers, as worksheetSeen reads them; `count`
// as the sheet words it.
const sortSheet = (count, values) => ['Karta pracy: sortowanie bąbelkowe',
                                      `Tablica (${count}): ${values.join(', ')}`, ''];
const searchSheet = (count, sorted, sought) => [
  'Karta pracy: wyszukiwanie binarne', `Tablica po sortowaniu (${count}): ${sorted.join(', ')}`,
  `Szukana liczba: ${sought}`, sorted.join(' ')];

// Runs one after another on one page, a sheet left open before each: the
// buttons show only where the run has a worksheet, and a sheet shown is
// the run's own, never the one before's.
test('the worksheet buttons show only with a worksheet, and a new run takes the old sheet away', async (t) => {
  const page = await open();
  const runs = () => page.evaluate(() => wbPage.runs);
  const ended = (n) => page.waitForFunction((k) => wbPage.runs === k && !wbPage.running, n);
  const example = (label) => async () => {
    const n = await runs();
    await page.click('#examples button', { hasText: label });
    await ended(n + 1);
  };
  const random = (count) => async () => {
    const n = await runs();
    await page.evaluate((text) => { document.getElementById('random-count').value = text; },
                        String(count));
    await page.click('#random');
    await ended(n + 1);
  };
  // The numbers of a run the page chose, as the program listed them, and
  // the one sought, as its link holds it.
  const chosen = () => page.evaluate(() => {
    const lines = wbPage.out.split('\n');
    const listed = (title) => lines[lines.indexOf(title) + 1].split(', ').filter((v) => v !== '');
    return { sorted: listed('Wprowadzone liczby po posortowaniu'),
             sought: new URLSearchParams(location.hash.slice(1)).get('szukana') };
  });
  // Typed where a user types, the terminal, wherever the focus was.
  const type = async (keys) => {
    await page.focus('#terminal textarea');
    await typeKeys(page, keys);
  };
  const newTyped = async () => {
    await page.click('#again');
    await waitForGreeting(page);
  };
  // name; what a user does, up to the state to look at; the buttons and
  // the sheet seen then; the sheet opened next, and what it shows.
  const cases = [
    ['an example', example('Liczby nie ma'), { buttons: ['sort', 'search'], sheet: null },
     'search', () => searchSheet('6 liczb', [-5, 3, 8, 12, 19, 30], 10)],
    ['another example', example('Odwrócone'), { buttons: ['sort', 'search'], sheet: null },
     'sort', () => sortSheet('8 liczb', [8, 7, 6, 5, 4, 3, 2, 1])],
    ['Losowe liczby', random(5), { buttons: ['sort', 'search'], sheet: null },
     'search', async () => {
       const { sorted, sought } = await chosen();
       assert.equal(sorted.length, 5);
       return searchSheet('5 liczb', sorted, sought);
     }],
    ['a typed run, before its first number', newTyped, { buttons: [], sheet: null }, null],
    ['the typed numbers sorted, the sought one still to come', async () => {
      await type('5 3 8 0\n');
      await page.waitForFunction(() => wbPage.out.endsWith('Podaj liczbe do wyszukania:\n') &&
                                       wbPage.steps.includes('"e":"sortEnd"'));
    }, { buttons: ['sort'], sheet: null }, 'sort', () => sortSheet('3 liczby', [5, 3, 8])],
    ['the typed run searched: the sheet open is still its own', async () => {
      const n = await runs();
      await type('8\n');
      await pressAtPause(page);
      await ended(n);
    }, { buttons: ['sort', 'search'], sheet: sortSheet('3 liczby', [5, 3, 8]) },
     'search', () => searchSheet('3 liczby', [3, 5, 8], 8)],
    ['a typed run ended before its sought number: the sort\'s sheet alone', async () => {
      await newTyped();
      const n = await runs();
      await type('9 -4 6 0\n');
      await page.waitForFunction(() => wbPage.out.endsWith('Podaj liczbe do wyszukania:\n'));
      // Ctrl-D: no number to find, and the pause, as on a console.
      await type('\x04');
      await pressAtPause(page);
      await ended(n);
    }, { buttons: ['sort'], sheet: null }, 'sort', () => sortSheet('3 liczby', [9, -4, 6])],
    ['Losowe liczby, more than a small table', random(21), { buttons: [], sheet: null }, null],
    ['an example after that', example('Już posortowane'), { buttons: ['sort', 'search'], sheet: null },
     'sort', () => sortSheet('8 liczb', [1, 2, 3, 4, 5, 6, 7, 8])],
  ];
  for (const [name, act, seen, opened, sheet] of cases) {
    await t.test(name, async () => {
      await act();
      assert.deepEqual(await worksheetSeen(page), seen);
      if (opened) {
        await page.click(`#picture [data-sheet="${opened}"]`);
        assert.deepEqual((await worksheetSeen(page)).sheet, await sheet());
      }
    });
  }
  await page.close();
});

// More than 20 numbers: pictures of the whole, not each comparison.
test('a large table is drawn from its sketches, its summary and its calls', async () => {
  const page = await open();
  await page.check('#steps');
  await page.waitForFunction(() => wbPage.runs === 2);
  const r = generator(99);
  // One far larger than the rest, alone in the last of more than 1,024
  // positions: the sketches must still reach it.
  const numbers = Array.from({ length: 3000 }, () => (r.below(200001) - 100000) || 1);
  numbers.push(1000000);
  const run = await giveFile(page, numbers.join('\n') + '\n0\n' + numbers[17] + '\n');
  assert.equal(run.status, 0);
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  await page.click('#picture [data-do="end"]');
  const sketches = await page.evaluate(() => [...document.querySelectorAll('#picture .sketch canvas')]
    .map((c) => ({ buckets: Number(c.dataset.buckets), label: c.getAttribute('aria-label') })));
  assert.deepEqual(sketches.map((x) => x.buckets),
                   records.filter((x) => x.e === 'sketch').map((x) => x.buckets.length));
  const least = Math.min(...numbers);
  for (const { label } of sketches) {
    assert.ok(label.endsWith(`wartości od ${least} do 1000000`), label);
  }
  // The exchanges pass by pass: the program's groups, adding up to its total.
  const groups = records.find((x) => x.e === 'passExchanges').groups;
  assert.equal(Number(await page.getAttribute('#picture .groups canvas', 'data-groups')),
               groups.length);
  const exchanges = records.find((x) => x.e === 'sortEnd').exchanges;
  assert.equal(groups.reduce((sum, g) => sum + g[2], 0), exchanges);
  assert.equal(await page.getAttribute('#picture .groups canvas', 'aria-label'),
               `Zamiany w przebiegach: razem ${exchanges}, w ${groups.length} grupach przebiegów`);
  const calls = records.filter((x) => x.e === 'call');
  assert.deepEqual((await drawn(page)).calls, calls.map((x) => [x.depth, x.lower, x.upper]));
  // Each of the summary's counts under its own name.
  const summary = records.find((x) => x.e === 'sortEnd');
  const pairs = await page.evaluate(() => [...document.querySelectorAll('#picture .summary dt')]
    .map((dt) => [dt.textContent, dt.nextElementSibling.textContent]));
  const figure = (count) => count.toLocaleString('pl-PL');
  assert.deepEqual(pairs.filter(([name]) => name !== 'Czas'), [
    ['Liczb', figure(summary.n)], ['Przebiegów', figure(summary.passes)],
    ['Porównań', figure(summary.comparisons)], ['Zamian', figure(summary.exchanges)],
    ['Ostatnia zamiana w przebiegu', figure(summary.lastExchangePass)]]);
  // The time as the program says it, and the caption in its whole lines.
  const time = summary.text.split('\n').find((line) => line.startsWith('czas sortowania: '));
  assert.ok((await page.textContent('#picture .summary')).includes(time.slice(17)), time);
  const unpadded = (line) => line.trim().replace(/ {2,}/g, ' ');
  const shown = (await page.evaluate(() => document.querySelector('#picture figcaption').innerText))
    .split('\n').map(unpadded);
  for (const line of records[records.length - 1].text.split('\n')) {
    assert.ok(shown.includes(unpadded(line)), `${line} in ${shown.join(' / ')}`);
  }
  await axeFindsNothing(page);
  await page.close();
});

// What the eye reads off the bars: the sorted tail's bracket under every
// sorted bar and no other, and the search's range pale outside it only.
test('the sorted bracket and the search\'s range cover their bars, by their drawn boxes', async () => {
  const page = await open('isolated', { hash: '#kroki=1&liczby=5,3,8,1,9,3&szukana=8' });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running &&
                                   wbPage.drawn());
  const look = () => page.evaluate(() => {
    const box = document.getElementById('picture');
    for (const animation of box.getAnimations({ subtree: true })) animation.finish();
    const bars = [...box.querySelectorAll('svg.bars .bar')]
      .sort((a, b) => a.dataset.slot - b.dataset.slot)
      .map((bar) => {
        const r = bar.querySelector('rect').getBoundingClientRect();
        return { left: r.left, right: r.right, opacity: Number(getComputedStyle(bar).opacity) };
      });
    const line = box.querySelector('svg.bars .tail:not(.gone) line');
    const r = line?.getBoundingClientRect();
    return { bars, bracket: r ? { left: r.left, right: r.right } : null };
  });
  // The first pass's end: its last slot in place; the second's: two.
  for (const [pass, from] of [[1, 6], [2, 5]]) {
    await page.click('#picture [data-do="pass"]');
    const { bars, bracket } = await look();
    assert.ok(bracket, `a bracket after pass ${pass}`);
    const covered = bars.map((bar) => bar.left >= bracket.left - 2 && bar.right <= bracket.right + 3);
    assert.deepEqual(covered, bars.map((_, k) => k + 1 >= from), `pass ${pass}: ${JSON.stringify(bracket)}`);
  }
  // The first call: the whole table its range; then the second: 4..6.
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  const calls = records.filter((x) => x.e === 'call');
  await page.click('#picture [data-do="search"]');
  for (const call of calls.slice(0, 2)) {
    const { bars } = await look();
    const pale = bars.map((bar) => bar.opacity < 1);
    assert.deepEqual(pale, bars.map((_, k) => k + 1 < call.lower || k + 1 > call.upper),
                     `call ${call.depth}, range ${call.lower}..${call.upper}`);
    await page.click('#picture [data-do="forward"]');
  }
  await page.close();
});

// Two bars exchanged, sampled along their motion: never one, or its
// label, through the other.
test('the large mode: its button says it is on, and Esc or the button again brings the page back', async () => {
  const page = await open('isolated', { hash: '#kroki=1&liczby=5,3,8&szukana=8' });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  const mode = () => page.evaluate(() => [document.getElementById('picture').classList.contains('large-mode'),
    document.querySelector('#picture [data-large]').getAttribute('aria-pressed')]);
  for (const leave of ['Escape', 'button']) {
    await page.click('#picture [data-large]');
    assert.deepEqual(await mode(), [true, 'true'], leave);
    if (leave === 'button') {
      await page.click('#picture [data-large]');
    } else {
      // Once the key has passed the picture on its way up, the picture has
      // had it; a browser that takes Esc for its own full screen instead
      // ends the mode through that.
      await page.evaluate(() => {
        globalThis.escapeHeard = false;
        addEventListener('keydown', (event) => {
          if (event.key === 'Escape') globalThis.escapeHeard = true;
        });
      });
      await page.focus('#picture svg.bars');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => globalThis.escapeHeard ||
        !document.getElementById('picture').classList.contains('large-mode'));
    }
    assert.deepEqual(await mode(), [false, 'false'], leave);
  }
  await page.close();
});

test('exchanged bars move past each other, never through', async () => {
  const page = await open('isolated', { hash: '#kroki=1&liczby=-5,-40,-3,-8,-2,-1&szukana=-3' });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  const exchanges = records.flatMap((record, k) => (record.e === 'compare' && record.exchanged ? [k] : []));
  assert.ok(exchanges.length > 0);
  const crossings = await page.evaluate((exchanges) => {
    const box = document.getElementById('picture');
    const found = [];
    for (const k of exchanges) {
      box.querySelector('[data-do="start"]').click();
      for (const animation of box.getAnimations({ subtree: true })) animation.finish();
      for (let i = 1; i < k; ++i) box.querySelector('[data-do="forward"]').click();
      for (const animation of box.getAnimations({ subtree: true })) animation.finish();
      box.querySelector('[data-do="forward"]').click();
      // Each bar with its label.
      const pair = [...box.querySelectorAll('svg.bars .bar.compared')];
      const moving = box.getAnimations({ subtree: true });
      if (moving.length === 0) {
        found.push(`step ${k + 1}: no motion`);
        continue;
      }
      const end = Math.max(...moving.map((a) => a.effect.getComputedTiming().endTime));
      for (const animation of moving) animation.pause();
      for (let f = 0; f <= 40; ++f) {
        for (const animation of moving) animation.currentTime = (end * f) / 40;
        const [a, b] = pair.map((e) => e.getBoundingClientRect());
        if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
            Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5) {
          found.push(`step ${k + 1} at ${f}/40`);
        }
      }
      for (const animation of moving) animation.finish();
    }
    return found;
  }, exchanges);
  assert.deepEqual(crossings, []);
  await page.close();
});

nothingForeign();
