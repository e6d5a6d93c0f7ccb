// "Przewiduj": the question asked before a step, and its answer judged.
// Both come from the program's own records: the answer is what the next
// record (or, for a pass's exchanges, that pass's end) says the program
// did, and the words of why are made of the record's fields. Nothing here
// sorts or searches.
import { pluralForm } from '../plurals.js';

const kYesNo = [{ value: true, label: 'Tak' }, { value: false, label: 'Nie' }];

const pairLabel = (i) => `Tab[${i}] i Tab[${i + 1}]`;

// The slot's value, as the table drawn holds it, in words.
const slotWords = (values, k) => (values ? `Tab[${k}] = ${values[k - 1]}` : `Tab[${k}]`);

function exchangeQuestion(r) {
  return {
    kind: 'exchange',
    text: `Czy Tab[${r.i}] = ${r.left} i Tab[${r.i + 1}] = ${r.right} zamienią się miejscami?`,
    choices: kYesNo,
    right: (v) => v === r.exchanged,
    answer: r.exchanged ? 'tak' : 'nie',
    why: r.exchanged
      ? `${r.left} > ${r.right}: większa liczba idzie w prawo, więc zamiana.`
      : `${r.left} ≤ ${r.right}: para stoi w dobrej kolejności, więc bez zamiany.`,
  };
}

function pairQuestion(r, n) {
  const choices = [];
  for (let i = 1; i < n; ++i) choices.push({ value: i, label: pairLabel(i) });
  return {
    kind: 'pair',
    text: 'Którą parę program porówna teraz?',
    choices,
    right: (v) => v === r.i,
    answer: pairLabel(r.i),
    why: r.i === 1
      ? `Przebieg ${r.pass} zaczyna od początku tablicy: od pary ${pairLabel(1)}.`
      : `Po parze ${pairLabel(r.i - 1)} przychodzi sąsiednia: ${pairLabel(r.i)}.`,
  };
}

// Which slots the pass's end adds to those holding their final values.
function placedQuestion(now, r) {
  const before = now.sortedFrom || now.n + 1;
  // One value has nothing to choose from.
  if (!now.values || now.n < 2 || r.sortedFrom >= before) return null;
  const slots = [];
  for (let k = r.sortedFrom; k < before; ++k) slots.push(k);
  const placed = new Set(slots.map((k) => now.values[k - 1]));
  const choices = [...new Set(now.values)].map((v) => ({ value: v, label: String(v) }));
  const which = slots.length === 1
    ? `${slotWords(now.values, slots[0])} stoi już na swoim miejscu na stałe`
    : `Tab[${slots[0]}..${slots[slots.length - 1]}] (${slots.map((k) => now.values[k - 1])
        .join(', ')}) stoją już na swoich miejscach na stałe`;
  return {
    kind: 'placed',
    text: `Która liczba po przebiegu ${r.pass} stanie na swoim ostatecznym miejscu?`,
    choices,
    right: (v) => placed.has(v),
    answer: [...placed].join(' lub '),
    why: `Po przebiegu ${r.pass} ${which}.`,
  };
}

// At a pass's start: how many exchanges it will make, as its end says.
function exchangesQuestion(states, at, r) {
  const end = states.slice(at + 1).find((s) => s.kind === 'passEnd' && s.record.pass === r.pass);
  if (!end || states[at].n < 2) return null;
  const count = end.record.exchanges;
  const choices = [];
  for (let k = 0; k < states[at].n; ++k) choices.push({ value: k, label: String(k) });
  return {
    kind: 'exchanges',
    text: `Ile zamian będzie w przebiegu ${r.pass}?`,
    choices,
    right: (v) => v === count,
    answer: String(count),
    why: count === 0
      ? `W przebiegu ${r.pass} żadna para nie stoi w złej kolejności: 0 zamian.`
      : `W przebiegu ${r.pass} program zamienia ${count} ` +
        `${pluralForm(count, ['parę', 'pary', 'par'])}.`,
  };
}

function middleQuestion(r) {
  return {
    kind: 'middle',
    text: `wyszukanie(${r.lower}, ${r.upper}, ${r.sought}): które miejsce będzie środkiem?`,
    number: { min: r.lower, max: r.upper, label: 'środek' },
    right: (v) => v === r.middle,
    answer: String(r.middle),
    why: `środek = (${r.lower} + ${r.upper}) div 2 = ${r.middle}.`,
  };
}

// A probe's way on, from its value against the sought, which the call's
// record gives: left, right, or found.
const kSides = { '>': 'left', '<': 'right', '=': 'found' };

function sideQuestion(r) {
  const side = kSides[r.order];
  const call = `wyszukanie(${r.lower}, ${r.upper}, ${r.sought})`;
  const label = (lower, upper) => (lower > upper ? 'pusty przedział' : `${lower}..${upper}`);
  const part = (lower, upper) => (lower > upper ? 'a tam przedział jest pusty'
                                                : `w przedziale ${lower}..${upper}`);
  return {
    kind: 'side',
    text: `${call}: środek = ${r.middle}, Tab[${r.middle}] = ${r.value}. Co dalej?`,
    choices: [{ value: 'left', label: `W lewo (${label(r.lower, r.middle - 1)})` },
              { value: 'right', label: `W prawo (${label(r.middle + 1, r.upper)})` },
              { value: 'found', label: 'Znaleziona' }],
    right: (v) => v === side,
    answer: { left: 'w lewo', right: 'w prawo', found: 'znaleziona' }[side],
    why: {
      left: `${r.value} > ${r.sought}: szukana może być tylko na lewo od środka, ` +
            `${part(r.lower, r.middle - 1)}.`,
      right: `${r.value} < ${r.sought}: szukana może być tylko na prawo od środka, ` +
             `${part(r.middle + 1, r.upper)}.`,
      found: `${r.value} = ${r.sought}: szukana jest na miejscu ${r.middle}.`,
    }[side],
  };
}

function returnsQuestion(now, r) {
  const last = now.calls[now.calls.length - 1];
  return {
    kind: 'returns',
    text: `Co zwróci wyszukanie(${last.lower}, ${last.upper}, ${r.sought})? ` +
          '(-1, gdy liczby nie ma)',
    number: { min: -1, max: now.n, label: 'wynik' },
    right: (v) => v === r.position,
    answer: String(r.position),
    why: `Tab[${r.position}] = ${r.sought}: wywołanie zwraca ${r.position}, ` +
         'a każde wywołanie przed nim oddaje ten sam wynik.',
  };
}

// An absent number: where it would stand, between its neighbours.
function placeQuestion(now, r) {
  const k = r.insertAt;
  const where = now.n === 0 ? 'w pustej tablicy'
    : k === 1 ? `przed ${slotWords(now.values, 1)}`
    : k === now.n + 1 ? `za ${slotWords(now.values, now.n)}`
    : `między ${slotWords(now.values, k - 1)} a ${slotWords(now.values, k)}`;
  return {
    kind: 'place',
    text: `Liczby ${r.sought} nie ma w tablicy. Na którym miejscu by stała?`,
    number: { min: 1, max: now.n + 1, label: 'miejsce' },
    right: (v) => v === k,
    answer: String(k),
    why: `Wyszukanie zwraca -1, a ${r.sought} stałaby na miejscu ${k}: ${where}.`,
  };
}

// The question before the step from state `at` to the next, or null: none
// for that step. The sort's comparisons take turns between "which pair?"
// and "exchanged?", the search's calls between "srodek?" and "which way?"
// (a call's own record gives both, and says the way on in its words).
export function questionFor(states, at) {
  const now = states[at];
  const next = states[at + 1];
  if (!now || !next) return null;
  const r = next.record;
  switch (r.e) {
    case 'pass': return exchangesQuestion(states, at, r);
    case 'compare': {
      const asksPair = r.i === 1 ? r.pass % 2 === 1 : (r.i + r.pass) % 3 === 0;
      return asksPair ? pairQuestion(r, now.n) : exchangeQuestion(r);
    }
    case 'passEnd': return placedQuestion(now, r);
    case 'call':
      if (r.empty) return null;
      return r.depth % 2 === 1 ? middleQuestion(r) : sideQuestion(r);
    case 'result':
      if (r.position > 0 && now.calls.length > 0) return returnsQuestion(now, r);
      return r.position === -1 ? placeQuestion(now, r) : null;
    default: return null;
  }
}

// The answer `value` judged: whether it is right, and the words that say
// so and why.
export function judge(question, value) {
  const right = question.right(value);
  return {
    right,
    words: (right ? 'Dobrze. ' : `Nie tym razem: to ${question.answer}. `) + question.why,
  };
}

// The score in words ("3 z 5 dobrze").
export function scoreWords({ right, asked }) {
  return `Wynik: ${right} z ${asked} ${asked === 0 ? '' : 'dobrze'}`.trim();
}
