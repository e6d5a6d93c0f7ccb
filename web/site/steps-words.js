// The figure's caption for a state of the steps: the program's own words
// for the step (the record's text, as the console shows it, each line
// without its columns' padding) and, for a small table, the table as it
// stands after the step, in the program's own row name.

export function caption(state) {
  const lines = state.text.split('\n').map((line) => line.trim().replace(/ {2,}/g, ' '));
  if (state.values) lines.push('Tab: ' + state.values.join(', '));
  return lines.join('\n');
}
