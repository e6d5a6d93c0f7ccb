// "Przewiduj", the search drawn whole (its counters, an absent number's
// place, the jump to its first call) and "Losowe liczby".
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import {
  axeFindsNothing, drawn, nativeRun, nothingForeign, open, result, stepRecords, test,
} from './setup.mjs';

// 9 -4 9 2, sought 5: sorted to -4 2 9 9; calls 1..4, 3..4, then 3..2,
// empty; the 5 would stand at 3, between 2 and 9. 26 records.
const kAbsent = '#kroki=1&liczby=9,-4,9,2&szukana=5';

// What the question and its verdict show now.
function asked(page) {
  return page.evaluate(() => {
    const box = document.querySelector('#picture .predict');
    const form = box.querySelector('.predict-question');
    return {
      step: document.querySelector('#picture [data-counter="Krok"] strong').textContent,
      question: form.hidden ? null : form.querySelector('legend').textContent,
      focusInQuestion: form.contains(document.activeElement),
      feedback: box.querySelector('.predict-feedback').textContent,
      score: box.querySelector('.predict-score').textContent,
    };
  });
}

const counters = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#picture [data-counter]')]
    .map((c) => [c.dataset.counter, c.querySelector('strong').textContent]));

async function openRun(hash) {
  const page = await open('isolated', { hash });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1);
  const run = await result(page);
  assert.equal(run.status, 0);
  await page.focus('#picture svg.bars');
  await page.keyboard.press('Home');
  return page;
}

test('Przewiduj asks before a step, judges the answer against the program\'s step and keeps the score', async () => {
  const page = await openRun(kAbsent);
  // Off, a step is a step.
  await page.keyboard.press('ArrowRight');
  assert.equal((await asked(page)).step, '2 z 26');
  assert.equal((await asked(page)).score, '');
  await page.keyboard.press('Home');
  await page.check('#predict');
  await page.focus('#picture svg.bars');
  // On, the step waits for its answer; the answer, chosen by keyboard,
  // takes it.
  await page.keyboard.press('ArrowRight');
  let now = await asked(page);
  assert.equal(now.question, 'Ile zamian będzie w przebiegu 1?');
  assert.equal(now.step, '1 z 26');
  assert.ok(now.focusInQuestion);
  await page.keyboard.press('Enter');  // on "0": wrong
  now = await asked(page);
  assert.equal(now.question, null);
  assert.equal(now.step, '2 z 26');
  assert.equal(now.feedback, 'Nie tym razem: to 2. W przebiegu 1 program zamienia 2 pary.');
  assert.equal(now.score, 'Wynik: 0 z 1 dobrze');
  assert.equal(await page.getAttribute('#picture .predict-feedback', 'role'), 'status');
  // The keys are the picture's again: the next question, answered by a
  // click (a tap) on its button.
  await page.keyboard.press('ArrowRight');
  assert.equal((await asked(page)).question, 'Którą parę program porówna teraz?');
  await axeFindsNothing(page);
  await page.click('#picture .predict-question button', { hasText: 'Tab[1] i Tab[2]' });
  now = await asked(page);
  assert.match(now.feedback, /^Dobrze\. Przebieg 1 zaczyna od początku tablicy/);
  assert.equal(now.score, 'Wynik: 1 z 2 dobrze');
  assert.equal(now.step, '3 z 26');
  // A step answered is not asked again; a jump asks nothing.
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual([(await asked(page)).step, (await asked(page)).question], ['3 z 26', null]);
  await page.keyboard.press('w');
  await page.keyboard.press('ArrowLeft');
  assert.equal((await asked(page)).step, '22 z 26');
  // The search's questions: the middle typed, the way on chosen, the place
  // of the absent number typed.
  await page.keyboard.press('ArrowRight');
  assert.equal((await asked(page)).question,
               'wyszukanie(1, 4, 5): które miejsce będzie środkiem?');
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  now = await asked(page);
  assert.equal(now.feedback, 'Nie tym razem: to 2. środek = (1 + 4) div 2 = 2.');
  assert.equal(now.step, '23 z 26');
  await page.keyboard.press('ArrowRight');
  assert.equal((await asked(page)).question, 'wyszukanie(3, 4, 5): środek = 3, Tab[3] = 9. Co dalej?');
  await page.click('#picture .predict-question button', { hasText: 'W lewo' });
  assert.match((await asked(page)).feedback, /^Dobrze\. 9 > 5: szukana może być tylko na lewo/);
  // The empty range: nothing to foresee, so no question.
  await page.keyboard.press('ArrowRight');
  assert.deepEqual([(await asked(page)).step, (await asked(page)).question], ['25 z 26', null]);
  await page.keyboard.press('ArrowRight');
  assert.equal((await asked(page)).question, 'Liczby 5 nie ma w tablicy. Na którym miejscu by stała?');
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  now = await asked(page);
  assert.equal(now.feedback, 'Dobrze. Wyszukanie zwraca -1, a 5 stałaby na miejscu 3: ' +
                             'między Tab[2] = 2 a Tab[3] = 9.');
  assert.equal(now.score, 'Wynik: 3 z 5 dobrze');
  assert.equal(now.step, '26 z 26');

  // A new run starts its score anew. "-1" typed is the answer's, not the
  // picture's key for slower.
  await page.click('#examples button', { hasText: 'Powtórzenia' });
  await page.waitForFunction(() => wbPage.runs === 2 && !wbPage.running);
  assert.equal((await asked(page)).score, 'Wynik: 0 z 0');
  const speed = await page.evaluate(() => document.querySelector('#picture input[type=range]').value);
  await page.click('#picture [data-do="end"]');
  await page.click('#picture [data-do="back"]');
  await page.click('#picture [data-do="forward"]');
  assert.equal((await asked(page)).question, 'Co zwróci wyszukanie(1, 3, 7)? (-1, gdy liczby nie ma)');
  await page.keyboard.type('-1');
  await page.keyboard.press('Enter');
  now = await asked(page);
  assert.match(now.feedback, /^Nie tym razem: to 2\. Tab\[2\] = 7: wywołanie zwraca 2/);
  assert.equal(await page.evaluate(() => document.querySelector('#picture input[type=range]').value),
               speed);
  // Off again, the steps go on without questions and no score is shown.
  await page.uncheck('#predict');
  await page.click('#picture [data-do="start"]');
  await page.click('#picture [data-do="forward"]');
  now = await asked(page);
  assert.deepEqual([now.step.split(' ')[0], now.question, now.score], ['2', null, '']);
  await page.close();
});

// Where the mark of an absent number's place is drawn, against the bars
// on either side: the right edge of the one before, the left edge of the
// one after (null past the table's ends).
async function placeDrawn(page) {
  // Measured where the bars stand, once they have stopped moving.
  await page.waitForFunction(() => document.getAnimations().length === 0);
  return page.evaluate(() => {
    const svg = document.querySelector('#picture svg.bars');
    const mark = svg.querySelector('.place');
    if (mark.classList.contains('gone')) return null;
    const before = Number(mark.dataset.before);
    const edge = (slot, side) => {
      const bar = svg.querySelector(`.bar[data-slot="${slot}"] rect`);
      return bar ? bar.getBoundingClientRect()[side] : null;
    };
    const box = mark.querySelector('line').getBoundingClientRect();
    return { before, centre: (box.left + box.right) / 2, height: box.height,
             leftNeighbour: edge(before - 1, 'right'), rightNeighbour: edge(before, 'left'),
             words: mark.querySelector('text').textContent,
             pale: [...svg.querySelectorAll('.bar.outside')].length };
  });
}

test('an absent number\'s place is drawn between its neighbours, at the empty range and the result', async (t) => {
  const cases = [
    // the address, where it would stand (the record's insertAt), n
    [kAbsent, 3, 4],
    ['#kroki=1&liczby=9,-4,9,2&szukana=-50', 1, 4],
    ['#kroki=1&liczby=9,-4,9,2&szukana=50', 5, 4],
  ];
  for (const [hash, before, n] of cases) {
    await t.test(hash, async () => {
      const page = await openRun(hash);
      const records = stepRecords(await page.evaluate(() => wbPage.steps));
      const last = records[records.length - 1];
      assert.equal(last.insertAt, before);
      await page.keyboard.press('End');
      await page.keyboard.press('ArrowLeft');
      // The empty range, every bar outside it, then the result.
      for (const [pale, words] of [[n, /^przedział \d+\.\.\d+ pusty: tu stałaby/],
                                   [0, /^tu stałaby -?\d+ \(miejsce \d+\)$/]]) {
        const place = await placeDrawn(page);
        assert.equal(place.before, before);
        assert.ok(place.height > 0);
        if (place.leftNeighbour !== null) assert.ok(place.centre > place.leftNeighbour, hash);
        if (place.rightNeighbour !== null) assert.ok(place.centre < place.rightNeighbour, hash);
        assert.match(place.words, words);
        assert.equal(place.pale, pale);
        await page.keyboard.press('ArrowRight');
      }
      // Not at a probe.
      await page.keyboard.press('w');
      assert.equal(await placeDrawn(page), null);
      await page.close();
    });
  }
});

test('the search has its own counters, and W or its button goes from the sort to its first call', async () => {
  const page = await openRun(kAbsent);
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  const first = records.findIndex((r) => r.e === 'call') + 1;
  assert.equal(first, 23);
  assert.deepEqual((await counters(page)).map(([name]) => name),
                   ['Krok', 'Przebieg', 'Porównania', 'Zamiany']);
  await page.keyboard.press('w');
  assert.deepEqual(await counters(page), [['Krok', '23 z 26'], ['Wywołania', '1'],
                                          ['Sprawdzone środki', '1']]);
  assert.deepEqual((await drawn(page)).calls, [[1, 1, 4]]);
  assert.equal(await page.isEnabled('#picture [data-do="search"]'), false);
  // From the sort's summary, where N goes to the end.
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual((await counters(page))[1], ['Przebieg', '4']);
  await page.click('#picture [data-do="search"]');
  assert.equal((await counters(page))[0][1], '23 z 26');
  // The button, disabled there, has given up the focus.
  await page.focus('#picture svg.bars');
  // The empty range counts as a call and not as a probe; the result's
  // counts are the program's.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual((await counters(page)).slice(1), [['Wywołania', '3'], ['Sprawdzone środki', '2']]);
  await page.keyboard.press('End');
  const end = records[records.length - 1];
  assert.deepEqual((await counters(page)).slice(1), [['Wywołania', String(end.calls)],
                                                     ['Sprawdzone środki', String(end.probes)]]);
  await page.close();
});

test('Losowe liczby runs as many numbers as chosen, as an example runs', async (t) => {
  const page = await open();
  for (const [typed, count] of [['12', 12], ['0', 1]]) {
    await t.test(`count ${typed}`, async () => {
      const runs = await page.evaluate(() => wbPage.runs);
      await page.evaluate((text) => { document.getElementById('random-count').value = text; }, typed);
      await page.click('#random');
      await page.waitForFunction((n) => wbPage.runs > n, runs);
      const run = await result(page);
      assert.equal(await page.evaluate(() => document.getElementById('random-count').value),
                   String(count));
      const hash = new URLSearchParams(new URL(await page.url()).hash.slice(1));
      const numbers = hash.get('liczby').split(',').map(Number);
      assert.equal(numbers.length, count);
      assert.ok(numbers.every((v) => Number.isInteger(v) && v !== 0), hash.get('liczby'));
      const expected = nativeRun(numbers.join(' ') + ' 0\n' + hash.get('szukana') + '\n');
      assert.equal(run.out.split('\n').filter((line) => !line.startsWith('| ')).join('\n'),
                   expected.out);
      assert.equal(hash.get('kroki'), '1');
      assert.equal((await drawn(page)).values.length, count);
    });
  }
  await page.close();
});

nothingForeign();
