// The program's two routines as the page lists them beside the picture:
// each line in C++, the program's own lines with its own names (a test,
// web/test/steps-listing.test.mjs, finds every one of them in
// src/table_sort.cc and src/search.cc, in order), and in the pseudocode of
// Polish schools. `key` is the name a step record gives the line in its
// `line`; a key may stand on more lines than one, and a line without a key
// is never lit. The sort's loops are those the program runs for its steps;
// its fast kernels make the same comparisons and exchanges.

const line = (key, depth, text) => Object.freeze({ key, depth, text });

export const kRoutines = Object.freeze({
  sort: Object.freeze({
    name: 'sortowanie_babelkowe',
    file: 'src/table_sort.cc',
    // The loops are those of the routine's way with the steps shown.
    body: 'void SortShowingPasses(',
    cpp: Object.freeze([
      line('sort', 0, 'void sortowanie_babelkowe() {'),
      line('passLoop', 1, 'for (std::size_t przebieg = 1; przebieg <= n; ++przebieg) {'),
      line('pairLoop', 2, 'for (std::size_t j = 1; j < n; ++j) {'),
      line('compare', 3, 'if (Tab[j] > Tab[j + 1]) {'),
      line('exchange', 4, 'std::swap(Tab[j], Tab[j + 1]);'),
      line(null, 3, '}'),
      line(null, 2, '}'),
      line(null, 1, '}'),
      line('sortEnd', 0, '}'),
    ]),
    pseudo: Object.freeze([
      line('sort', 0, 'procedura sortowanie_babelkowe'),
      line('passLoop', 1, 'dla przebieg = 1, 2, …, n wykonuj'),
      line('pairLoop', 2, 'dla j = 1, 2, …, n − 1 wykonuj'),
      line('compare', 3, 'jeżeli Tab[j] > Tab[j + 1], to'),
      line('exchange', 4, 'zamień Tab[j] z Tab[j + 1]'),
      line('sortEnd', 0, 'koniec procedury'),
    ]),
  }),
  search: Object.freeze({
    name: 'wyszukanie',
    file: 'src/search.cc',
    body: null,
    cpp: Object.freeze([
      line('search', 0, 'std::int32_t wyszukanie(std::int32_t poczatek, std::int32_t koniec,'),
      line('search', 6, 'std::int32_t szukana) {'),
      line('emptyTest', 1, 'if (koniec < poczatek) {'),
      line('empty', 2, 'return -1;'),
      line(null, 1, '}'),
      line('middle', 1, 'const std::int32_t srodek = (poczatek + koniec) / 2;'),
      line('found', 1, 'if (Tab[srodek] == szukana) return srodek;'),
      line('left', 1, 'if (Tab[srodek] > szukana) return wyszukanie(poczatek, srodek - 1, szukana);'),
      line('right', 1, 'return wyszukanie(srodek + 1, koniec, szukana);'),
      line(null, 0, '}'),
    ]),
    pseudo: Object.freeze([
      line('search', 0, 'funkcja wyszukanie(poczatek, koniec, szukana)'),
      line('emptyTest', 1, 'jeżeli koniec < poczatek, to'),
      line('empty', 2, 'zwróć −1'),
      line('middle', 1, 'srodek ← (poczatek + koniec) div 2'),
      line('found', 1, 'jeżeli Tab[srodek] = szukana, to zwróć srodek'),
      line('left', 1, 'jeżeli Tab[srodek] > szukana, to'),
      line('left', 2, 'zwróć wyszukanie(poczatek, srodek − 1, szukana)'),
      line('right', 1, 'zwróć wyszukanie(srodek + 1, koniec, szukana)'),
    ]),
  }),
});

// The routine each line's key belongs to.
export const kRoutineOfKey = Object.freeze(Object.fromEntries(
  Object.entries(kRoutines).flatMap(([routine, { cpp }]) =>
    cpp.filter((l) => l.key).map((l) => [l.key, routine]))));

// The lines a step runs before the one its record names, within the same
// step: a comparison's loop head, a call's test of its range, its middle
// and the tests before the way it goes on. The steps' answer comes back
// from its return, which runs nothing before it.
export const kRanBefore = Object.freeze({
  compare: ['pairLoop'],
  exchange: ['pairLoop', 'compare'],
  sortEnd: ['passLoop'],
  empty: ['search', 'emptyTest'],
  found: ['search', 'emptyTest', 'middle'],
  left: ['search', 'emptyTest', 'middle', 'found'],
  right: ['search', 'emptyTest', 'middle', 'found', 'left'],
});
