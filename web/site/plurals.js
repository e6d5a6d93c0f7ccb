// Polish words for a count: one form for 1, another for 2-4 (but not
// 12-14) in the last digits, a third for the rest ("1 liczba", "3 liczby",
// "5 liczb", "12 liczb", "22 liczby").

export const kNumbers = ['liczba', 'liczby', 'liczb'];

// The form of `forms` ([one, few, many]) that goes with `count`.
export function pluralForm(count, [one, few, many]) {
  const n = Math.abs(count);
  if (n === 1) return one;
  const last = n % 10;
  const lastTwo = n % 100;
  return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? few : many;
}

// The count as Polish writes it (1 000 grouped), and its word.
export function counted(count, forms) {
  return count.toLocaleString('pl-PL') + ' ' + pluralForm(count, forms);
}
