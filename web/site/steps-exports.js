// What a small run's steps give to take away: its pass table, from the
// states of steps-model.js, as CSV or Markdown, and the buttons that
// download it.
import { el } from './element.js';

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

export function toCsv({ header, rows }) {
  return [header, ...rows].map((row) => row.join(',')).join('\r\n') + '\r\n';
}

export function toMarkdown({ header, rows }) {
  const line = (cells) => '| ' + cells.map((c) => c || ' ').join(' | ') + ' |';
  return [line(header), '|' + header.map(() => '---|').join(''),
          ...rows.map(line)].join('\n') + '\n';
}

// A button's label, and the file it gives.
const kFiles = [
  ['Tabela przebiegów (CSV)', { blank: false, markdown: false }],
  ['Tabela przebiegów (Markdown)', { blank: false, markdown: true }],
  ['Pusta tabela dla uczniów (CSV)', { blank: true, markdown: false }],
  ['Pusta tabela dla uczniów (Markdown)', { blank: true, markdown: true }],
];

export class PassTableDownloads {
  // The buttons go at the end of `parent`; `states()` gives the run's.
  constructor(parent, states) {
    this.group = el(parent, 'div', { class: 'downloads', role: 'group',
                                     'aria-label': 'Tabela przebiegów do pobrania' });
    for (const [label, file] of kFiles) {
      const b = el(this.group, 'button', { type: 'button' }, label);
      b.addEventListener('click', () => this.download(states(), file));
    }
    this.downloaded = null; // the address of the last file downloaded
  }

  // The buttons only where there is a table.
  show(states) {
    this.group.hidden = !passTable(states);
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
