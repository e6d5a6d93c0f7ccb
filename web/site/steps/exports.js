// What a small run's steps give to take away: its pass table, from the
// states of model.js, as CSV or Markdown, and worksheets to print:
// the sort's passes and the search's calls, with the data and blank cells.
import { el } from '../element.js';
import { counted, kNumbers } from '../plurals.js';

// The pass table of a small run: the values before the sort, then after
// each pass with its exchanges. `blank`: the students' copy, whose rows
// after the first pass are left to fill in.
export function passTable(states, { blank = false } = {}) {
  const start = states.find((s) => s.kind === 'sort');
  const last = states[states.length - 1];
  if (!start || !start.values || !last) return null;
  const header = ['przebieg', 'zamian'];
  for (let k = 1; k <= start.n; ++k) header.push('Tab[' + k + ']');
  const rows = [['0', '', ...start.values.map(String)]];
  for (const row of last.passRows) {
    const hidden = blank && row.pass > 1;
    rows.push([String(row.pass), hidden ? '' : String(row.exchanges),
               ...row.values.map((v) => (hidden ? '' : String(v)))]);
  }
  return { header, rows };
}

// Polish spreadsheets take the comma for the decimal point and split a
// CSV at semicolons; the byte-order mark tells them it is UTF-8.
export function toCsv({ header, rows }) {
  return '\uFEFF' + [header, ...rows].map((row) => row.join(';')).join('\r\n') + '\r\n';
}

export function toMarkdown({ header, rows }) {
  const line = (cells) => '| ' + cells.map((c) => c || ' ').join(' | ') + ' |';
  return [line(header), '|' + header.map(() => '---|').join(''),
          ...rows.map(line)].join('\n') + '\n';
}

// The worksheets of a run: { sort, search }, each { title, data, steps,
// header, rows } or null where the run has none (a large table, no
// search yet). The rows are blank but for the table before the sort; the
// search's has a row for each call the program made, and its `slots` are
// the sorted table, to print under their positions: a student finds
// Tab[środek] without counting.
export function worksheets(states) {
  const table = passTable(states, { blank: true });
  if (!table) return { sort: null, search: null };
  const start = states.find((s) => s.kind === 'sort');
  const last = states[states.length - 1];
  const sort = {
    title: 'Karta pracy: sortowanie bąbelkowe',
    data: [`Tablica (${counted(start.n, kNumbers)}): ${start.values.join(', ')}`],
    steps: ['W każdym przebiegu porównaj po kolei sąsiednie liczby, od Tab[1] i Tab[2] ' +
            'do Tab[n-1] i Tab[n].',
            'Gdy lewa liczba z pary jest większa od prawej, zamień je miejscami; ' +
            'gdy nie jest większa, zostaw je tak, jak stoją.',
            'Po każdym przebiegu wpisz, ile było zamian i jak wygląda tablica.'],
    header: table.header,
    rows: table.rows.map((row, k) => (k === 0 ? row : [row[0], ...row.slice(1).map(() => '')])),
  };
  const sought = last.result ? last.result.sought : last.calls[0]?.sought;
  const search = last.calls.length === 0 || sought === undefined ? null : {
    title: 'Karta pracy: wyszukiwanie binarne',
    data: [`Tablica po sortowaniu (${counted(start.n, kNumbers)}): ${last.values.join(', ')}`,
           `Szukana liczba: ${sought}`],
    slots: last.values.slice(),
    steps: ['Pierwsze wywołanie to wyszukanie(1, n, szukana). W każdym wywołaniu wpisz ' +
            'początek i koniec przedziału, środek = (początek + koniec) div 2 i Tab[środek], ' +
            'porównaj Tab[środek] z szukaną i zapisz, gdzie szukasz dalej.',
            'Gdy przedział jest pusty (początek > koniec), liczby nie ma: wynik to -1.',
            'Na końcu wpisz wynik: pozycję szukanej liczby albo -1.'],
    header: ['wywołanie', 'początek', 'koniec', 'środek', 'Tab[środek]', 'porównanie', 'dalej'],
    rows: last.calls.map((_, k) => [String(k + 1), '', '', '', '', '', '']),
  };
  return { sort, search };
}

// A button's label, and the file it gives.
const kFiles = [
  ['Tabela przebiegów (CSV)', { blank: false, markdown: false }],
  ['Tabela przebiegów (Markdown)', { blank: false, markdown: true }],
  ['Pusta tabela dla uczniów (CSV)', { blank: true, markdown: false }],
  ['Pusta tabela dla uczniów (Markdown)', { blank: true, markdown: true }],
];

const kSheets = [['sort', 'Karta pracy: sortowanie'], ['search', 'Karta pracy: wyszukiwanie']];

export class PassTableDownloads {
  // The buttons go at the end of `parent`, the worksheet shown after
  // them; `states()` gives the run's.
  constructor(parent, states) {
    this.group = el(parent, 'div', { class: 'downloads', role: 'group',
                                     'aria-label': 'Tabela przebiegów i karty pracy' });
    for (const [label, file] of kFiles) {
      const b = el(this.group, 'button', { type: 'button' }, label);
      b.addEventListener('click', () => this.download(states(), file));
    }
    this.sheetButtons = {};
    for (const [name, label] of kSheets) {
      const b = el(this.group, 'button', { type: 'button', 'data-sheet': name }, label);
      b.addEventListener('click', () => this.showSheet(states(), name));
      this.sheetButtons[name] = b;
    }
    this.sheet = el(parent, 'section', { class: 'worksheet', hidden: '',
                                         'aria-labelledby': 'worksheet-title' });
    this.downloaded = null; // the address of the last file downloaded
  }

  // The buttons only where there is a table; a worksheet shown is of the
  // run before, so it goes.
  show(states) {
    const sheets = worksheets(states);
    this.group.hidden = !sheets.sort;
    for (const [name] of kSheets) this.sheetButtons[name].hidden = !sheets[name];
    if (states.length === 0) this.hideSheet();
  }

  // A worksheet on the page, to print: the print style sheet prints it
  // alone.
  showSheet(states, name) {
    const sheet = worksheets(states)[name];
    if (!sheet) return;
    const box = this.sheet;
    this.opener = this.sheetButtons[name];
    box.replaceChildren();
    el(box, 'h2', { id: 'worksheet-title' }, sheet.title);
    el(box, 'p', { class: 'worksheet-name' }, 'Imię i nazwisko: ________________________');
    for (const line of sheet.data) el(box, 'p', {}, line);
    if (sheet.slots) {
      const slots = el(box, 'table', { class: 'worksheet-slots' });
      const positions = el(el(slots, 'thead'), 'tr');
      el(positions, 'th', { scope: 'row' }, 'pozycja');
      for (let k = 1; k <= sheet.slots.length; ++k) el(positions, 'th', { scope: 'col' }, String(k));
      const values = el(el(slots, 'tbody'), 'tr');
      el(values, 'th', { scope: 'row' }, 'Tab');
      for (const value of sheet.slots) el(values, 'td', {}, String(value));
    }
    const steps = el(box, 'ol');
    for (const line of sheet.steps) el(steps, 'li', {}, line);
    const table = el(box, 'table', { class: 'worksheet-rows' });
    const head = el(el(table, 'thead'), 'tr');
    for (const cell of sheet.header) el(head, 'th', { scope: 'col' }, cell);
    const body = el(table, 'tbody');
    for (const row of sheet.rows) {
      const tr = el(body, 'tr');
      el(tr, 'th', { scope: 'row' }, row[0]);
      for (const cell of row.slice(1)) el(tr, 'td', {}, cell);
    }
    if (name === 'search') el(box, 'p', {}, 'Wynik: ________');
    const actions = el(box, 'p', { class: 'worksheet-actions' });
    if (typeof window.print === 'function') {
      el(actions, 'button', { type: 'button' }, 'Drukuj').addEventListener(
        'click', () => window.print());
    }
    el(actions, 'button', { type: 'button' }, 'Zamknij kartę').addEventListener(
      'click', () => this.hideSheet());
    box.hidden = false;
    document.body.classList.add('worksheet-shown');
    box.scrollIntoView?.({ block: 'nearest' });
  }

  // Closed from its own button, the focus goes back to the button that
  // opened it rather than to the body.
  hideSheet() {
    const within = this.sheet.contains(document.activeElement);
    this.sheet.hidden = true;
    this.sheet.replaceChildren();
    document.body.classList.remove('worksheet-shown');
    if (within && this.opener && !this.opener.hidden) this.opener.focus();
  }

  download(states, { blank, markdown }) {
    const table = passTable(states, { blank });
    if (!table) return;
    const text = markdown ? toMarkdown(table) : toCsv(table);
    // The last file's address stays until the next one: an engine may
    // still be reading it after the click.
    if (this.downloaded) URL.revokeObjectURL(this.downloaded);
    this.downloaded = URL.createObjectURL(new Blob([text], {
      type: markdown ? 'text/markdown;charset=utf-8' : 'text/csv;charset=utf-8' }));
    const a = document.createElement('a');
    // Without the download attribute (an old mobile browser) the file opens
    // in a tab of its own, to be saved or shared from there.
    if (!('download' in a)) {
      window.open(this.downloaded, '_blank');
      return;
    }
    a.href = this.downloaded;
    a.download = (blank ? 'przebiegi-pusta' : 'przebiegi') + (markdown ? '.md' : '.csv');
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
}
