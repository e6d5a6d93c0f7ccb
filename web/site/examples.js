// The built-in examples, and the page's state in its address, so that a
// teacher can share a link that opens on an example or on a run's own
// numbers:
//   #kroki=1&liczby=7,7,7&szukana=7
// What the address holds is data: only integers pass, within bounds, and
// nothing of it is ever run as code.
import { counted, kNumbers } from './plurals.js';

export const kExamples = [
  { name: 'posortowane', label: 'Już posortowane', numbers: [1, 2, 3, 4, 5, 6, 7, 8], sought: 6 },
  { name: 'odwrocone', label: 'Odwrócone', numbers: [8, 7, 6, 5, 4, 3, 2, 1], sought: 3 },
  { name: 'powtorzenia', label: 'Powtórzenia (7 7 7, szukana 7)', numbers: [7, 7, 7], sought: 7 },
  { name: 'brak', label: 'Liczby nie ma', numbers: [12, -5, 30, 8, 19, 3], sought: 10 },
];

// As many numbers as a link carries; the picture draws each step of up to
// 20, and the program takes up to 999,999 from a file.
export const kAddressNumbersMost = 1000;
const kAddressMost = 12000;  // characters of the address's fragment
const kRange = 'od -2147483648 do 2147483647';

// A word of the address as the fault quotes it: short, and only what it is.
const quoted = (text) => '„' + (text.length > 20 ? text.slice(0, 20) + '…' : text) + '”';

// An integer of the address, or why it is not one.
function integer(text) {
  if (!/^-?[0-9]+$/.test(text)) {
    return { fault: text === '' ? 'puste miejsce' : quoted(text) + ' nie jest liczbą całkowitą' };
  }
  const value = Number(text);
  if (value < -2147483648 || value > 2147483647) {
    return { fault: quoted(text) + ' jest poza zakresem ' + kRange };
  }
  return { value };
}

// The state in a fragment (location.hash): { steps, numbers, sought }, each
// null when absent, or { fault } naming what it holds that it may not.
export function readAddress(hash) {
  const state = { steps: null, numbers: null, sought: null };
  if (!hash || hash === '#') return state;
  if (hash.length > kAddressMost) {
    return { fault: 'adres jest za długi (najwyżej ' + kAddressMost + ' znaków)' };
  }
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  for (const key of params.keys()) {
    if (!['kroki', 'liczby', 'szukana'].includes(key)) {
      return { fault: 'nieznany parametr ' + quoted(key) + ' (są: kroki, liczby, szukana)' };
    }
  }
  if (params.has('kroki')) {
    const steps = params.get('kroki');
    if (steps !== '0' && steps !== '1') {
      return { fault: 'kroki=' + quoted(steps).slice(1, -1) + ': może być kroki=0 albo kroki=1' };
    }
    state.steps = steps === '1';
  }
  if (params.has('liczby')) {
    const text = params.get('liczby');
    const words = text === '' ? [] : text.split(',');
    if (words.length > kAddressNumbersMost) {
      return { fault: counted(words.length, kNumbers) + ', a link mieści najwyżej ' +
                      counted(kAddressNumbersMost, kNumbers) };
    }
    const numbers = [];
    for (const [k, word] of words.entries()) {
      const number = integer(word);
      if (number.fault) return { fault: 'liczba ' + (k + 1) + ': ' + number.fault };
      // 0 ends the numbers in the program's dialogue: it cannot be one of them.
      if (number.value === 0) {
        return { fault: 'liczba ' + (k + 1) + ' to 0, a 0 kończy liczby: nie może być jedną z nich' };
      }
      numbers.push(number.value);
    }
    if (!params.has('szukana')) return { fault: 'brak szukanej liczby (szukana=...)' };
    const sought = integer(params.get('szukana'));
    if (sought.fault) return { fault: 'szukana: ' + sought.fault };
    state.numbers = numbers;
    state.sought = sought.value;
  } else if (params.has('szukana')) {
    return { fault: 'szukana bez liczb (liczby=...)' };
  }
  return state;
}

export function writeAddress({ steps, numbers, sought }) {
  const params = new URLSearchParams();
  // A link to numbers says whether to show their steps: without a word it
  // opens with them, as an example does.
  if (steps || numbers) params.set('kroki', steps ? '1' : '0');
  if (numbers) {
    params.set('liczby', numbers.join(','));
    params.set('szukana', String(sought));
  }
  // Commas read better in a link than %2C.
  return '#' + params.toString().replace(/%2C/g, ',');
}

// The dialogue's input for an example: the numbers, the 0 that ends them,
// the one to find.
export function exampleInput({ numbers, sought }) {
  return new TextEncoder().encode((numbers.length ? numbers.join(' ') + ' ' : '') + '0\n' +
                                  sought + '\n');
}

// A run's own numbers and the one it looked for, as a link can carry them:
// the start of its input read by the program's rules (words between
// spaces, tabs and line ends; a word that is no int32 skipped; 0 ends the
// numbers; the next number is the one to find), or null when that start
// does not get so far or holds more numbers than a link carries. `whole`:
// whether `text` is all of the input, else its last word may be cut.
// The page shares it only where the program's own listing agrees.
export function runData(text, whole = true) {
  const read = readRun(text, whole);
  return read.sought === null ? null : { numbers: read.numbers, sought: read.sought };
}

// Why runData gives no link for a run's input, in words for the page, or
// null: more numbers than a link carries, or, where the program went on to
// search (`searched`), a start cut before the one to find.
export function whyNoRunData(text, whole, searched) {
  const read = readRun(text, whole);
  if (read.more) return 'ma ono więcej liczb, niż mieści link (najwyżej ' + kAddressNumbersMost + ')';
  if (read.sought === null && !whole && searched) {
    return 'strona zachowuje tylko początek danych (' + counted(text.length, kBytes) +
           '), a szukana liczba jest dalej';
  }
  return null;
}

const kBytes = ['bajt', 'bajty', 'bajtów'];

function readRun(text, whole) {
  let words = text.replace(/^\uFEFF|^\xEF\xBB\xBF/, '').split(/[ \t\n\r\v\f]+/);
  if (!whole) words = words.slice(0, -1);
  const numbers = [];
  let ended = false;
  for (const word of words) {
    const number = /^[+-]?[0-9]+$/.test(word) ? Number(word) : NaN;
    if (!(number >= -2147483648 && number <= 2147483647)) continue;
    if (ended) return { numbers, sought: number + 0, more: false };  // -0 is 0
    if (number === 0) ended = true;
    else if (numbers.push(number) > kAddressNumbersMost) return { numbers, sought: null, more: true };
  }
  return { numbers, sought: null, more: false };
}

// The numbers the program listed as it read them ("Wprowadzone liczby",
// then "5, 3, 8, "), from the start of its output, or null until that
// listing's line has ended.
export function listedNumbers(out) {
  const heading = 'Wprowadzone liczby\n';
  const at = out.indexOf(heading);
  if (at < 0) return null;
  const end = out.indexOf('\n', at + heading.length);
  if (end < 0) return null;
  const line = out.slice(at + heading.length, end);
  return line === '' ? [] : line.replace(/, $/, '').split(', ').map(Number);
}
