// The built-in examples, and the page's state in its address, so that a
// teacher can share a link that opens on an example:
//   #kroki=1&liczby=7,7,7&szukana=7
// What the address holds is data: only integers pass, within bounds, and
// nothing of it is ever run as code.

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
const kInteger = /^-?[0-9]{1,10}$/;
const kInt32 = [-2147483648, 2147483647];

function integer(text) {
  if (!kInteger.test(text)) return null;
  const value = Number(text);
  return value >= kInt32[0] && value <= kInt32[1] ? value : null;
}

// The state in a fragment (location.hash): { steps, numbers, sought }, each
// null when absent, or { fault } when it holds anything but what it may.
export function readAddress(hash) {
  const state = { steps: null, numbers: null, sought: null };
  if (!hash || hash === '#') return state;
  if (hash.length > kAddressMost) return { fault: 'adres jest za długi' };
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  for (const key of params.keys()) {
    if (!['kroki', 'liczby', 'szukana'].includes(key)) {
      return { fault: 'nieznany parametr adresu' };
    }
  }
  if (params.has('kroki')) {
    const steps = params.get('kroki');
    if (steps !== '0' && steps !== '1') return { fault: 'kroki=0 albo kroki=1' };
    state.steps = steps === '1';
  }
  if (params.has('liczby') !== params.has('szukana')) {
    return { fault: 'liczby i szukana idą razem' };
  }
  if (params.has('liczby')) {
    const words = params.get('liczby').split(',');
    if (words.length > kAddressNumbersMost) return { fault: 'za dużo liczb' };
    const numbers = words.map(integer);
    // 0 ends the numbers in the program's dialogue: it cannot be one of them.
    if (numbers.some((v) => v === null || v === 0)) {
      return { fault: 'liczby muszą być całkowite, różne od zera' };
    }
    const sought = integer(params.get('szukana'));
    if (sought === null) return { fault: 'szukana musi być liczbą całkowitą' };
    state.numbers = numbers;
    state.sought = sought;
  }
  return state;
}

export function writeAddress({ steps, numbers, sought }) {
  const params = new URLSearchParams();
  if (steps) params.set('kroki', '1');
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
  return new TextEncoder().encode(numbers.join(' ') + ' 0\n' + sought + '\n');
}
