// The program's messages as the page gathers them from standard error,
// around its progress line and in pieces split anywhere (past the ten
// shown: web/test/browser/dialogue.test.mjs). The elements are stood in
// for by a few objects.
//   node --test web/test/program-messages.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';

class Element {
  constructor(tag) {
    this.tag = tag;
    this.children = [];
    this.textContent = '';
  }

  append(...nodes) { this.children.push(...nodes); }

  prepend(...nodes) { this.children.unshift(...nodes); }

  replaceChildren() { this.children = []; }
}
globalThis.document = { createElement: (tag) => new Element(tag) };
const { ProgramMessages } = await import('../site/program-messages.js');

const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
// What the box shows: its title, and each message in the list.
const shown = (box) => box.children.flatMap(
  (child) => (child.tag === 'ul' ? child.children.map((item) => item.textContent) : [child.textContent]));

const skipped = (word) => `wyszukiwanie_binarne: pominieto '${word}': to nie jest liczba ` +
                          'calkowita od -2147483648 do 2147483647\n';
const said = (word) => `pominieto '${word}': to nie jest liczba calkowita od -2147483648 do 2147483647`;
// The page's program draws its progress line as "\r\x1b[K" and the text,
// and erases it with "\r\x1b[K" alone.
const progress = (percent) => `\r\x1b[Kwyszukiwanie_binarne: sortowanie ${percent}%`;
const erase = '\r\x1b[K';

test('messages before, after and without a progress line are shown, the line itself is not', () => {
  const cases = [
    // name, standard error as written, what the box shows
    ['a message before the progress line and one after its erase',
     skipped('x1') + progress(5) + progress(98) + erase + skipped('abc'),
     ['Komunikaty programu:', said('x1'), said('abc')]],
    ['a message after a progress line erased in a write of its own',
     progress(40) + erase + erase + skipped('abc'), ['Komunikaty programu:', said('abc')]],
    ['the progress line only, erased', progress(1) + progress(2) + erase, []],
    ['the progress line standing when the run ends', skipped('x1') + progress(37),
     ['Komunikaty programu:', said('x1')]],
    ['a message whose line end never came', skipped('x1').slice(0, -1),
     ['Komunikaty programu:', said('x1')]],
    ['what is not the program\'s', 'Aborted(OOM)\n' + skipped('7,2'),
     ['Komunikaty programu:', said('7,2'),
      'Przecinek nie oddziela liczb: program bierze „8,2,9” za jedno słowo i je pomija. ' +
      'Oddziel liczby spacjami lub nowymi wierszami.']],
  ];
  for (const [name, err, expected] of cases) {
    // Written whole, a byte at a time, and in two pieces split at each place.
    const splits = [[err], [...err]];
    for (let at = 1; at < err.length; at += 7) splits.push([err.slice(0, at), err.slice(at)]);
    for (const pieces of splits) {
      const box = new Element('div');
      const messages = new ProgramMessages(box);
      for (const piece of pieces) messages.feed(bytes(piece));
      messages.ended();
      assert.deepEqual(shown(box), expected, `${name}, in ${pieces.length} piece(s)`);
    }
  }
});
