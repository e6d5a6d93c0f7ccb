// The step's words for the ear, for the live region: sentences made from
// the record's fields, in the page's Polish, where the console's line
// ("Tab[1] = 3 > Tab[2] = 1: zamiana", "[log2 4] + 1") read aloud would be
// a string of symbols. Only the slot names Tab[i] stay, as the picture
// labels them.
import { counted, kNumbers } from '../plurals.js';

const kPasses = ['przebieg', 'przebiegi', 'przebiegów'];
const kComparisons = ['porównanie', 'porównania', 'porównań'];
const kExchanges = ['zamiana', 'zamiany', 'zamian'];

// A number as Polish writes it, with a true minus, which a reader says.
const num = (v) => v.toLocaleString('pl-PL').replace('-', '\u2212');
const slot = (i, v) => `Tab[${i}] = ${num(v)}`;

// How `a` stands against `b`, the values being neuter (“to, co stoi w Tab[i]”).
const against = (a, b, what) =>
  a > b ? `jest większe od ${what}` : a < b ? `jest mniejsze od ${what}` : `jest równe ${what}`;

// The whole part of log₂ n, plus one: the most middles a search of n
// probes. Counted in binary digits, exact at any n.
const mostProbes = (n) => n.toString(2).length;

function sortTime(ns) {
  if (ns === null) return 'Czas sortowania: za krótki, by zegar przeglądarki go zmierzył.';
  const ms = ns / 1e6;
  const words = Number.isInteger(ms)
    ? counted(ms, ['milisekundę', 'milisekundy', 'milisekund'])
    : ms.toLocaleString('pl-PL', { maximumSignificantDigits: 3 }) + ' milisekundy';
  return `Sortowanie trwało ${words}.`;
}

function callWords(r) {
  const head = `Wywołanie ${r.depth}: `;
  if (r.empty) {
    return head + `przedział od pozycji ${r.lower} do ${r.upper} jest pusty, ` +
      `więc liczby ${num(r.sought)} tu nie ma.`;
  }
  const probe = head + `szukamy liczby ${num(r.sought)} na pozycjach od ${r.lower} do ` +
    `${r.upper}. Środek to pozycja ${r.middle}: ${slot(r.middle, r.value)} `;
  if (r.order === '=') return probe + 'jest równe szukanej liczbie: znaleziono.';
  const [side, first, last] = r.order === '>'
    ? ['na lewo', r.lower, r.middle - 1] : ['na prawo', r.middle + 1, r.upper];
  const rest = first > last ? `${side} od środka nie ma już żadnej pozycji`
                            : `szukamy dalej ${side} od środka, na pozycjach od ${first} do ${last}`;
  return probe + against(r.value, r.sought, 'szukanej liczby') + ': ' + rest + '.';
}

// What each call returns, from the deepest one out to the program.
function returnsWords(r) {
  const parts = [];
  for (let k = r.calls; k >= 1; --k) {
    parts.push(`wywołanie ${k} zwraca ${num(r.position)} ` +
               (k > 1 ? `wywołaniu ${k - 1}` : 'programowi'));
  }
  const said = parts.join(', ');
  return said[0].toUpperCase() + said.slice(1) + '.';
}

function resultWords(r, n) {
  const words = [];
  if (r.position > 0) {
    words.push(`Wynik: liczba ${num(r.sought)} jest na pozycji ${r.position}.`);
    if (r.equalFrom < r.equalTo) {
      words.push(`Ta sama liczba stoi na pozycjach od ${r.equalFrom} do ${r.equalTo}.`);
    }
  } else {
    words.push(`Wynik: liczby ${num(r.sought)} nie ma w tablicy.`);
    if (r.insertAt !== undefined) words.push(`Jej miejsce byłoby na pozycji ${r.insertAt}.`);
  }
  words.push(returnsWords(r));
  const probes = `Sprawdzone środki: ${num(r.probes)}`;
  const numbers = n === 1 ? '1 liczby' : `${num(n)} liczb`;  // "dla": the genitive
  words.push(n > 0 ? `${probes}, a dla ${numbers} najwyżej ${mostProbes(n)}.` : probes + '.');
  words.push('Wyszukiwanie liniowe w liczbach sprzed sortowania sprawdziłoby ' +
             counted(r.linearChecks, ['liczbę', 'liczby', 'liczb']) + '.');
  return words.join(' ');
}

function sortEndWords(r) {
  const words = [`Koniec sortowania: ${counted(r.passes, kPasses)}, ` +
    `${counted(r.comparisons, kComparisons)}, ${counted(r.exchanges, kExchanges)}.`];
  if (r.lastExchangePass > 0 && r.lastExchangePass < r.passes) {
    words.push(`Ostatnia zamiana była w przebiegu ${num(r.lastExchangePass)}; ` +
               'następne przebiegi już nic nie zmieniają.');
  }
  words.push(sortTime(r.ns));
  return words.join(' ');
}

const table = (values) => `Tablica: ${values.map(num).join(', ')}.`;

// The words for the ear of a state of model.js.
export function heardWords(state) {
  const r = state.record;
  switch (state.kind) {
    case 'sort':
      return `Sortowanie bąbelkowe: ${counted(r.n, kNumbers)}.` +
        (r.values ? ' ' + table(r.values) : '');
    case 'pass':
      return `Przebieg ${num(r.pass)} z ${num(state.n)}.`;
    case 'compare':
      return `${slot(r.i, r.left)} ${against(r.left, r.right, slot(r.i + 1, r.right))}: ` +
        (r.exchanged ? 'zamiana.' : 'bez zamiany.');
    case 'passEnd': {
      const exchanges = r.exchanges === 0 ? 'bez zamian' : counted(r.exchanges, kExchanges);
      const placed = r.sortedFrom <= 1 ? 'Wszystkie liczby stoją już na swoich miejscach.'
        : `Od pozycji ${r.sortedFrom} liczby stoją już na swoich miejscach.`;
      return `Po przebiegu ${num(r.pass)}: ${exchanges}. ${table(r.values)} ${placed}`;
    }
    case 'sketch':
      return `Rysunek tablicy ${r.phase === 'before' ? 'przed sortowaniem' : 'po sortowaniu'}: ` +
        `${counted(state.n, kNumbers)} w skrócie: każdy słupek sięga od najmniejszej do największej ` +
        'liczby swojej części tablicy.';
    case 'passExchanges':
      return 'Rysunek zamian w kolejnych przebiegach sortowania.';
    case 'sortEnd':
      return sortEndWords(r);
    case 'call':
      return callWords(r);
    case 'result':
      return resultWords(r, state.n);
    default:
      return '';
  }
}
