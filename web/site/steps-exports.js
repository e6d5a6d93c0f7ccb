// What a small run's steps give to take away: its pass table, from the
// states of steps-model.js, as CSV or Markdown.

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
