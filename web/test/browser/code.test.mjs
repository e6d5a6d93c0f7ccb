// The program's code beside the picture: at chosen steps of two runs, the
// line lit, the lines the step ran before it, the variables and the stack
// of calls, the same stepping forward and back; the pseudocode's lines;
// the lit line in the live region's words.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { consoleErrors, nothingForeign, open, stepRecords, test } from './setup.mjs';

// The code panel as shown: the step, the routine, the lit lines' numbers
// and text, the keys of the lines ran before it, the variables, the stack.
function panel(page) {
  return page.evaluate(() => {
    const box = document.querySelector('#picture .code-panel');
    const lines = [...box.querySelectorAll('.code-lines li')];
    const spoken = [...document.querySelectorAll('#picture .said .spoken')];
    return {
      step: document.querySelector('#picture [data-counter="Krok"] strong').textContent,
      routine: box.querySelector('.code-lines').dataset.routine,
      lit: lines.filter((l) => l.classList.contains('lit'))
        .map((l) => `${l.querySelector('.no').textContent}: ${l.querySelector('code').textContent}`),
      current: lines.filter((l) => l.getAttribute('aria-current') === 'step').length,
      ran: lines.filter((l) => l.classList.contains('ran')).map((l) => l.dataset.key),
      variables: [...box.querySelectorAll('.code-vars > div')]
        .map((row) => `${row.querySelector('dt').textContent}=${row.querySelector('dd').textContent}`)
        .join(' '),
      stack: [...box.querySelectorAll('.code-stack:not([hidden]) li')]
        .map((l) => (l.classList.contains('top') ? '> ' : '') + l.textContent),
      said: spoken.map((s) => s.textContent).join(' '),
    };
  });
}

const kCpp = {
  passLoop: '2: for (std::size_t przebieg = 1; przebieg <= n; ++przebieg) {',
  pairLoop: '3: for (std::size_t j = 1; j < n; ++j) {',
  compare: '4: if (Tab[j] > Tab[j + 1]) {',
  exchange: '5: std::swap(Tab[j], Tab[j + 1]);',
  sortEnd: '9: }',
  empty: '4: return -1;',
  found: '7: if (Tab[srodek] == szukana) return srodek;',
  left: '8: if (Tab[srodek] > szukana) return wyszukanie(poczatek, srodek - 1, szukana);',
  right: '9: return wyszukanie(srodek + 1, koniec, szukana);',
};
const kProbed = ['search', 'search', 'emptyTest', 'middle'];

// Each run's chosen steps (from 1), as worked out by hand from its numbers.
const kRuns = [
  {
    // 6 2 9 4, then 9: found right of every middle.
    hash: '#kroki=1&liczby=6,2,9,4&szukana=9',
    steps: 26,
    at: [
      [3, 'sort', 'exchange', ['pairLoop', 'compare'], 'n=4 przebieg=1 j=1 Tab[j]=2 Tab[j + 1]=6', []],
      [4, 'sort', 'compare', ['pairLoop'], 'n=4 przebieg=1 j=2 Tab[j]=6 Tab[j + 1]=9', []],
      [6, 'sort', 'pairLoop', [], 'n=4 przebieg=1 j=4', []],
      [7, 'sort', 'passLoop', [], 'n=4 przebieg=2', []],
      [22, 'sort', 'sortEnd', ['passLoop'], 'n=4 przebieg=5', []],
      [24, 'search', 'right', [...kProbed, 'found', 'left'],
       'poczatek=3 koniec=4 szukana=9 srodek=3 Tab[srodek]=6',
       ['wyszukanie(1, 4, 9), srodek = 2', '> wyszukanie(3, 4, 9), srodek = 3']],
      [25, 'search', 'found', kProbed, 'poczatek=4 koniec=4 szukana=9 srodek=4 Tab[srodek]=9',
       ['wyszukanie(1, 4, 9), srodek = 2', 'wyszukanie(3, 4, 9), srodek = 3',
        '> wyszukanie(4, 4, 9), srodek = 4']],
      [26, 'search', 'found', [], 'poczatek=4 koniec=4 szukana=9 srodek=4 Tab[srodek]=9 zwraca=4',
       ['wyszukanie(1, 4, 9), srodek = 2 → zwraca 4', 'wyszukanie(3, 4, 9), srodek = 3 → zwraca 4',
        'wyszukanie(4, 4, 9), srodek = 4 → zwraca 4']],
    ],
  },
  {
    // -3 5 -3 2 -7, then 1: equal neighbours left as they are, and an
    // absent number, left of a middle, then an empty range.
    hash: '#kroki=1&liczby=-3,5,-3,2,-7&szukana=1',
    steps: 36,
    at: [
      [3, 'sort', 'compare', ['pairLoop'], 'n=5 przebieg=1 j=1 Tab[j]=-3 Tab[j + 1]=5', []],
      [9, 'sort', 'compare', ['pairLoop'], 'n=5 przebieg=2 j=1 Tab[j]=-3 Tab[j + 1]=-3', []],
      [21, 'sort', 'exchange', ['pairLoop', 'compare'], 'n=5 przebieg=4 j=1 Tab[j]=-7 Tab[j + 1]=-3', []],
      [33, 'search', 'right', [...kProbed, 'found', 'left'],
       'poczatek=1 koniec=5 szukana=1 srodek=3 Tab[srodek]=-3', ['> wyszukanie(1, 5, 1), srodek = 3']],
      [34, 'search', 'left', [...kProbed, 'found'], 'poczatek=4 koniec=5 szukana=1 srodek=4 Tab[srodek]=2',
       ['wyszukanie(1, 5, 1), srodek = 3', '> wyszukanie(4, 5, 1), srodek = 4']],
      [35, 'search', 'empty', ['search', 'search', 'emptyTest'], 'poczatek=4 koniec=3 szukana=1',
       ['wyszukanie(1, 5, 1), srodek = 3', 'wyszukanie(4, 5, 1), srodek = 4', '> wyszukanie(4, 3, 1)']],
      [36, 'search', 'empty', [], 'poczatek=4 koniec=3 szukana=1 zwraca=-1',
       ['wyszukanie(1, 5, 1), srodek = 3 → zwraca -1', 'wyszukanie(4, 5, 1), srodek = 4 → zwraca -1',
        'wyszukanie(4, 3, 1) → zwraca -1']],
    ],
  },
];

async function openRun(hash) {
  const page = await open('isolated', { hash });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  await page.waitForFunction(() => wbPage.drawn());
  await page.focus('#picture svg.bars');
  await page.keyboard.press('Home');
  return page;
}

test('the line lit, the variables and the stack at chosen steps, stepping forward and back', async (t) => {
  for (const run of kRuns) {
    await t.test(run.hash, async () => {
      const page = await openRun(run.hash);
      const records = stepRecords(await page.evaluate(() => wbPage.steps));
      assert.equal(records.length, run.steps);
      let at = 1;
      const goTo = async (step) => {
        for (; at < step; ++at) await page.keyboard.press('ArrowRight');
        for (; at > step; --at) await page.keyboard.press('ArrowLeft');
      };
      const check = async ([step, routine, key, ran, variables, stack]) => {
        await goTo(step);
        const shown = await panel(page);
        const where = `step ${step}, ${records[step - 1].text.split('\n')[0]}`;
        assert.equal(shown.step, `${step} z ${run.steps}`);
        assert.equal(records[step - 1].line, key, where);
        assert.equal(shown.routine, routine, where);
        assert.deepEqual(shown.lit, [kCpp[key]], where);
        assert.equal(shown.current, 1, where);
        assert.deepEqual(shown.ran, ran, where);
        assert.equal(shown.variables, variables, where);
        assert.deepEqual(shown.stack, stack, where);
        // A screen reader hears the lit line after the step's words.
        assert.match(shown.said, new RegExp(`Wiersz ${kCpp[key].split(':')[0]} kodu: `), where);
      };
      for (const step of run.at) await check(step);
      for (const step of [...run.at].reverse()) await check(step);
      await page.close();
    });
  }
});

test('the pseudocode shows the same step, a line split in two lit whole, and back to C++', async () => {
  const page = await openRun(kRuns[1].hash);
  for (let k = 1; k < 34; ++k) await page.keyboard.press('ArrowRight');
  await page.click('#picture .code-switch');
  assert.equal(await page.getAttribute('#picture .code-switch', 'aria-pressed'), 'true');
  const shown = await panel(page);
  assert.equal(shown.step, '34 z 36');
  assert.deepEqual(shown.lit, ['6: jeżeli Tab[srodek] > szukana, to',
                               '7: zwróć wyszukanie(poczatek, srodek − 1, szukana)']);
  assert.deepEqual(shown.ran, ['search', 'emptyTest', 'middle', 'found']);
  assert.match(await page.textContent('#picture .code-panel h3'), /wyszukanie \(pseudokod\)/);
  // The switch stays as set while the steps move, into the sort and back.
  await page.focus('#picture svg.bars');
  await page.keyboard.press('Home');
  assert.deepEqual((await panel(page)).lit, ['1: procedura sortowanie_babelkowe']);
  await page.click('#picture .code-switch');
  assert.deepEqual((await panel(page)).lit, ['1: void sortowanie_babelkowe() {']);
  assert.deepEqual(consoleErrors, []);
  await page.close();
});

nothingForeign();
