// The code beside the picture: its C++ is the program's own, every line a
// line of the routine in src/, in order; every line a record can name is
// lit in both listings; and what the code shows at a state, read from the
// records of fixtures/:
//   node --test web/test/steps-listing.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { kRanBefore, kRoutines } from '../site/steps/listing.js';
import { codeMoment } from '../site/steps/code-moment.js';
import { kRecordShapes } from '../site/step-schema.js';
import { fixture, logOf } from './fixtures/step-log.mjs';

const squeeze = (text) => text.replace(/\s+/g, ' ').trim();

// The text of the function whose head starts at `from` in `code`: up to the
// brace that closes its first one (the routines hold no braces in strings
// or comments).
function bodyFrom(code, from) {
  const open = code.indexOf('{', from);
  let depth = 0;
  for (let k = open; k < code.length; ++k) {
    if (code[k] === '{') ++depth;
    else if (code[k] === '}' && --depth === 0) return code.slice(from, k + 1);
  }
  throw new Error('no end to the function at ' + from);
}

test('every line of the C++ listing is the program\'s, in the order it stands there', () => {
  for (const [name, routine] of Object.entries(kRoutines)) {
    const code = fs.readFileSync(new URL('../../' + routine.file, import.meta.url), 'utf8');
    const [head, ...rest] = routine.cpp;
    const headAt = code.indexOf(head.text);
    assert.ok(headAt >= 0, `${name}: no "${head.text}" in ${routine.file}`);
    // The lines after the head come from the body its steps run.
    const start = routine.body ? code.indexOf(routine.body) : headAt;
    assert.ok(start >= 0, `${name}: no ${routine.body} in ${routine.file}`);
    const body = squeeze(bodyFrom(code, start));
    let at = 0;
    for (const line of rest) {
      const found = body.indexOf(squeeze(line.text), at);
      assert.ok(found >= 0, `${name}: "${line.text}" is not in ${routine.file} after ` +
                            JSON.stringify(body.slice(Math.max(0, at - 60), at)));
      at = found + squeeze(line.text).length;
    }
  }
});

// The lines the schema lets a record name, of all kinds.
const recordLines = Object.values(kRecordShapes).flatMap((shape) =>
  shape.fields.filter((f) => f.key === 'line').flatMap((f) => f.choices));

test('every line a record names is lit in C++ and in pseudocode, in one routine', () => {
  assert.ok(recordLines.length > 0);
  for (const key of recordLines) {
    const homes = Object.entries(kRoutines).filter(([, r]) => r.cpp.some((l) => l.key === key));
    assert.equal(homes.length, 1, key);
    assert.ok(homes[0][1].pseudo.some((l) => l.key === key), key + ' in pseudocode');
  }
  for (const [key, before] of Object.entries(kRanBefore)) {
    for (const k of [key, ...before]) {
      assert.ok(Object.values(kRoutines).some((r) => r.cpp.some((l) => l.key === k) &&
                                                     r.pseudo.some((l) => l.key === k)), k);
    }
  }
});

test('each line of pseudocode says what its C++ line does: the same bounds and tests', () => {
  const cases = [
    // the key, what its C++ line holds, what its pseudocode holds
    ['passLoop', 'przebieg = 1; przebieg <= n;', 'przebieg = 1, 2, …, n wykonuj'],
    ['pairLoop', 'j = 1; j < n;', 'j = 1, 2, …, n − 1 wykonuj'],
    ['compare', 'if (Tab[j] > Tab[j + 1])', 'jeżeli Tab[j] > Tab[j + 1], to'],
    ['exchange', 'std::swap(Tab[j], Tab[j + 1])', 'zamień Tab[j] z Tab[j + 1]'],
    ['emptyTest', 'if (koniec < poczatek)', 'jeżeli koniec < poczatek, to'],
    ['empty', 'return -1;', 'zwróć −1'],
    ['middle', 'srodek = (poczatek + koniec) / 2;', 'srodek ← (poczatek + koniec) div 2'],
    ['found', 'if (Tab[srodek] == szukana) return srodek;',
     'jeżeli Tab[srodek] = szukana, to zwróć srodek'],
    ['left', 'if (Tab[srodek] > szukana) return wyszukanie(poczatek, srodek - 1, szukana);',
     'jeżeli Tab[srodek] > szukana, to zwróć wyszukanie(poczatek, srodek − 1, szukana)'],
    ['right', 'return wyszukanie(srodek + 1, koniec, szukana);',
     'zwróć wyszukanie(srodek + 1, koniec, szukana)'],
  ];
  const routines = Object.values(kRoutines);
  const text = (listing, key) => routines.flatMap((r) => r[listing])
    .filter((l) => l.key === key).map((l) => l.text).join(' ');
  for (const [key, cpp, pseudo] of cases) {
    assert.ok(text('cpp', key).includes(cpp), `${key}: ${text('cpp', key)}`);
    assert.ok(text('pseudo', key).includes(pseudo), `${key}: ${text('pseudo', key)}`);
  }
});

const momentsOf = (name) => logOf(fixture(name)).states.map(codeMoment);
const brief = (m) => [m.routine, m.line, m.ran.join(' '),
                      m.variables.map(([k, v]) => `${k}=${v}`).join(' ')];

test('the sort\'s line and variables follow its records, an exchange made', () => {
  const moments = momentsOf('three.jsonl');
  // 3 1 2: two exchanges in the first pass.
  assert.deepEqual(moments.slice(0, 5).map(brief), [
    ['sort', 'sort', '', 'n=3'],
    ['sort', 'passLoop', '', 'n=3 przebieg=1'],
    ['sort', 'exchange', 'pairLoop compare', 'n=3 przebieg=1 j=1 Tab[j]=1 Tab[j + 1]=3'],
    ['sort', 'exchange', 'pairLoop compare', 'n=3 przebieg=1 j=2 Tab[j]=2 Tab[j + 1]=3'],
    ['sort', 'pairLoop', '', 'n=3 przebieg=1 j=3'],
  ]);
  const compared = moments.find((m) => m.line === 'compare');
  assert.deepEqual(brief(compared), ['sort', 'compare', 'pairLoop',
                                     'n=3 przebieg=2 j=1 Tab[j]=1 Tab[j + 1]=2']);
  const end = moments.find((m) => m.line === 'sortEnd');
  assert.deepEqual(brief(end), ['sort', 'sortEnd', 'passLoop', 'n=3 przebieg=4']);
});

test('the search\'s stack grows call by call, and on the way back each returns the answer', () => {
  const moments = momentsOf('large.jsonl').filter((m) => m.routine === 'search');
  const frames = (m) => m.frames.map((f) =>
    `${f.lower},${f.upper},${f.sought}:${f.middle ?? '-'}:${f.returns ?? ''}`);
  assert.deepEqual(brief(moments[0]), ['search', 'left', 'search emptyTest middle found',
    'poczatek=1 koniec=30 szukana=4 srodek=15 Tab[srodek]=9']);
  assert.deepEqual(frames(moments[1]), ['1,30,4:15:', '1,14,4:7:']);
  assert.deepEqual(brief(moments[1]).slice(1, 3), ['right', 'search emptyTest middle found left']);
  // The empty range: no middle is taken.
  assert.deepEqual(brief(moments[5]), ['search', 'empty', 'search emptyTest',
                                       'poczatek=11 koniec=10 szukana=4']);
  const back = moments[6];
  assert.deepEqual(brief(back), ['search', 'empty', '',
                                 'poczatek=11 koniec=10 szukana=4 zwraca=-1']);
  assert.deepEqual(frames(back), ['1,30,4:15:-1', '1,14,4:7:-1', '8,14,4:11:-1',
                                  '8,10,4:9:-1', '10,10,4:10:-1', '11,10,4:-:-1']);
});
