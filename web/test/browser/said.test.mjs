// The steps' live region: what it says of a comparison, a call and a
// return, in words for the ear, and that the page shows each step's text
// once. The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { drawn, nothingForeign, open, stepRecords, test } from './setup.mjs';

// 15, -7, 12 sorted, then 10 sought: one exchange of a negative, a call
// each way and an empty range, so every kind of sentence comes up.
const kHash = '#kroki=1&liczby=15,-7,12&szukana=10';

test('the live region says a comparison, a call and a return in words', async () => {
  const page = await open('isolated', { hash: kHash });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  await page.waitForFunction(() => wbPage.drawn());
  const records = stepRecords(await page.evaluate(() => wbPage.steps));
  const cases = [
    // which record, what the region says for it, the word over the bars
    [(r) => r.e === 'compare',
     'Tab[1] = 15 jest większe od Tab[2] = −7: zamiana.', '⇄ zamiana'],
    // Not greater, as the program's "<=": never drawn as if equal.
    [(r) => r.e === 'compare' && r.left === 12 && r.right === 15,
     'Tab[2] = 12 jest mniejsze od Tab[3] = 15: bez zamiany.', '≤ bez zamiany'],
    [(r) => r.e === 'call' && r.depth === 1,
     'Wywołanie 1: szukamy liczby 10 na pozycjach od 1 do 3. Środek to pozycja 2: ' +
     'Tab[2] = 12 jest większe od szukanej liczby: szukamy dalej na lewo od środka, ' +
     'na pozycjach od 1 do 1.'],
    [(r) => r.e === 'call' && r.depth === 3,
     'Wywołanie 3: przedział od pozycji 2 do 1 jest pusty, więc liczby 10 tu nie ma.'],
    [(r) => r.e === 'result',
     'Wynik: liczby 10 nie ma w tablicy. Jej miejsce byłoby na pozycji 2. ' +
     'Wywołanie 3 zwraca −1 wywołaniu 2, wywołanie 2 zwraca −1 wywołaniu 1, ' +
     'wywołanie 1 zwraca −1 programowi. Sprawdzone środki: 2, a dla 3 liczb najwyżej 2. ' +
     'Wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziłoby 3 liczby.'],
  ];
  await page.focus('#picture svg.bars');
  await page.keyboard.press('Home');
  let at = 0;
  for (const [which, words, mark = null] of cases) {
    const k = records.findIndex(which);
    assert.ok(k >= at, words);
    for (; at < k; ++at) await page.keyboard.press('ArrowRight');
    await page.waitForFunction((k) => document.querySelector('[data-counter="Krok"] strong')
      ?.textContent.startsWith(`${k + 1} z`), k);
    const now = await drawn(page);
    assert.equal(now.said, words);
    const region = await page.evaluate(() => {
      const said = document.querySelector('#picture [aria-live="polite"]');
      const box = said.getBoundingClientRect();
      return { text: said.textContent, width: box.width, height: box.height,
               mark: document.querySelector('#picture svg.bars .mark')?.textContent || null,
               caption: document.querySelector('#picture figcaption').textContent };
    });
    // The code panel's line follows the step's words in the same region.
    assert.match(region.text, new RegExp(`^${words.replace(/[.[\]()]/g, '\\$&')} Wiersz \\d+ kodu: `));
    // Read out, not drawn: the step box alone shows the step's lines.
    assert.ok(region.width <= 1 && region.height <= 1, JSON.stringify(region));
    assert.ok(!region.caption.includes(words), region.caption);
    assert.equal(now.quote, records[k].text);
    if (mark) assert.equal(region.mark, mark);
  }
  await page.close();
});

nothingForeign();
