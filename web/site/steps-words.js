// The page's words for a state of the steps, in the figure's caption: the
// live region says the record's own text, the console's.

const orderWords = { '=': 'równa szukanej', '>': 'większa od szukanej',
                     '<': 'mniejsza od szukanej' };

// The caption of a state: a small table's every step, a large one's
// search; else the record's text.
export function caption(state) {
  if (state.values) return describe(state);
  const call = state.calls[state.calls.length - 1];
  return state.kind === 'result' ? resultWords(state)
    : state.kind === 'call' ? describeCall(call) : state.text;
}

// What a small table's state shows.
export function describe(state) {
  const order = state.values.join(', ');
  const call = state.calls[state.calls.length - 1];
  switch (state.kind) {
    case 'sort':
      return `Tablica przed sortowaniem (${state.n} liczb): ${order}.`;
    case 'pass':
      return `Przebieg ${state.pass} się zaczyna. Tablica: ${order}.`;
    case 'compare': {
      const i = state.compared;
      const r = state.record;
      return `Przebieg ${state.pass}: porównanie Tab[${i}] = ${r.left} i ` +
             `Tab[${i + 1}] = ${r.right}: ` +
             (state.exchanged ? 'zamiana.' : 'bez zamiany.') + ` Tablica: ${order}.`;
    }
    case 'passEnd':
      return `Koniec przebiegu ${state.pass}, zamian: ${state.record.exchanges}. ` +
             `Pozycje ${state.sortedFrom}..${state.n} są już na swoich miejscach. ` +
             `Tablica: ${order}.`;
    case 'sortEnd':
      return `Posortowane: ${order}.`;
    case 'call':
      return describeCall(call);
    case 'result':
      return resultWords(state);
    default:
      return state.text;
  }
}

export function resultWords(state) {
  const r = state.result;
  const sought = state.calls.length ? state.calls[0].sought : '';
  if (r.position < 0) return `Liczby ${sought} nie ma w tablicy: wynik -1.`;
  if (r.equalFrom !== r.equalTo) {
    return `Wynik: pozycja ${r.position}. Liczba ${sought} stoi na pozycjach ` +
           `${r.equalFrom}..${r.equalTo}, a wyszukiwanie kończy się na pierwszym ` +
           `środku, w którym ją znajdzie – dlatego ${r.position}.`;
  }
  return `Wynik: pozycja ${r.position}.`;
}

export function describeCall(call) {
  if (call.empty) return `Wywołanie ${call.depth}: przedział ${call.lower}..${call.upper} jest pusty.`;
  return `Wywołanie ${call.depth}: przedział ${call.lower}..${call.upper}, środek ` +
         `${call.middle}, Tab[${call.middle}] = ${call.value} jest ` +
         `${orderWords[call.order]} (${call.sought}).`;
}
