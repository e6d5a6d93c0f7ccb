// The words of a state of the steps: the figure's caption, the program's
// own words for the step (the record's text, as the console shows it, each
// line without its columns' padding) and, for a small table, the table as
// it stands after the step, in the program's own row name; and the same
// words for a screen reader, whose reading of the console's symbols
// ("Tab[1] = 4 >  Tab[2] = 2", "3*[8*") says nothing, with each symbol
// put in words and the rest left as the program wrote it.
import { el } from '../element.js';

export function caption(state) {
  const lines = state.text.split('\n').map((line) => line.trim().replace(/ {2,}/g, ' '));
  if (state.values) lines.push('Tab: ' + state.values.join(', '));
  return lines.join('\n');
}

// Each symbol of the console's lines, in order, and its words.
const kSpoken = [
  // The range drawn under the positions ("przedzial:  --  ^^  --"): its
  // words come on the lines after it.
  [/^przedzial:[ ^-]*$/, ''],
  // [log2 5]: the whole part, as Polish schools write it.
  [/\[log2 ([0-9 ]+)\]/g, 'część całkowita z log₂ $1'],
  [/(\w)\[([^\]]*)\]/g, '$1 $2'],        // Tab[i+1]: an index
  [/([0-9])\*/g, '$1 (zamiana)'],         // 3*: a position an exchange took in
  [/\[ *(-?[0-9])/g, ', odtąd na miejscu: $1'],  // [8: from here on in place
  [/\* = /, 'gwiazdka: '],             // the legend of the two
  [/\[ = /, 'nawias kwadratowy: '],
  [/(\S) ?-> ?/g, '$1 do '],
  [/([0-9])\.\.(-?[0-9])/g, '$1 do $2'],
  [/ >= /g, ' większe lub równe '],
  [/ <= /g, ' mniejsze lub równe '],
  [/ > /g, ' większe niż '],
  [/ < /g, ' mniejsze niż '],
  [/ = /g, ' równe '],
  [/\+/g, ' plus '],
];

// The record's text as a screen reader is to say it: each line a sentence
// of its own, so that lines are not read as one ("n = 30 przebiegow: 30").
export function spoken(text) {
  const sentences = [];
  for (const raw of text.split('\n')) {
    let line = raw.trim().replace(/ {2,}/g, ' ');
    for (const [symbol, words] of kSpoken) line = line.replace(symbol, words);
    line = line.replace(/ {2,}/g, ' ').replace(/^, /, '').trim();
    if (line) sentences.push(/[.:;!?]$/.test(line) ? line : line + '.');
  }
  return sentences.join(' ');
}

// The step's words (heard.js) in the live region `box`, which only a
// screen reader reads: the step box shows the step's lines.
export function sayStep(box, words) {
  box.replaceChildren();
  el(box, 'span', { class: 'spoken step-said' }, words);
}
