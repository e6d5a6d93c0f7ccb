// The picture's controls: its buttons and speed slider, the keys that do
// the same, and the list of those keys.
import { el } from '../element.js';
import { delayOf, kSpeeds } from './playback.js';
import { pluralForm } from '../plurals.js';

// A command, its button's label, and its key.
const kButtons = [
  ['start', '« Początek', 'Home'],
  ['back', '◀ Krok wstecz', 'ArrowLeft'],
  ['play', '▶ Odtwarzaj', 'K'],
  ['forward', 'Krok naprzód ▶', 'ArrowRight'],
  ['pass', 'Do końca przebiegu »', 'N'],
  ['search', 'Do wyszukiwania ⤓', 'W'],
  ['end', 'Do końca »»', 'End'],
];

const kKeysHelp = [
  ['K lub Spacja na rysunku', 'odtwarzaj / pauza'],
  ['→ lub L', 'krok naprzód'], ['← lub J', 'krok wstecz'],
  ['N', 'do końca przebiegu'], ['W', 'do wyszukiwania (jego pierwsze wywołanie)'],
  ['End', 'do końca'], ['Home', 'do początku'],
  ['+ / −', 'szybciej / wolniej'],
];

// The slider's value in words, as a screen reader says it: the speed and
// the time a step stands ("4 z 8, krok co 0,6 sekundy").
export function speedWords(speed) {
  const seconds = delayOf(speed) / 1000;
  const unit = Number.isInteger(seconds)
    ? pluralForm(seconds, ['sekunda', 'sekundy', 'sekund']) : 'sekundy';
  return `${speed} z ${kSpeeds}, krok co ${seconds.toLocaleString('pl-PL')} ${unit}`;
}

// The command of a key pressed (a button's, or 'faster' or 'slower'), or
// null. The slider keeps its arrows and a control its Space.
export function keyCommand(event) {
  if (event.altKey || event.ctrlKey || event.metaKey) return null;
  if (event.key === '+') return 'faster';
  if (event.key === '-' || event.key === '−') return 'slower';
  const onControl = event.target.closest('button, input');
  const onRange = event.target.type === 'range';
  const byKey = {
    k: 'play', K: 'play', l: 'forward', L: 'forward', j: 'back', J: 'back',
    n: 'pass', N: 'pass', w: 'search', W: 'search', End: 'end', Home: 'start',
  };
  if (!onRange) {
    byKey.ArrowRight = 'forward';
    byKey.ArrowLeft = 'back';
  }
  if (!onControl) byKey[' '] = 'play';
  return byKey[event.key] || null;
}

export class StepControls {
  // The group goes at the end of `section`; `act(command)` runs a button's
  // or a key's command, `speed(value)` the slider's.
  constructor(section, { act, speed }, value) {
    const group = el(section, 'div', { class: 'picture-controls', role: 'group',
                                       'aria-label': 'Sterowanie krokami' });
    this.buttons = {};
    for (const [name, label, keys] of kButtons) {
      const b = el(group, 'button', { type: 'button', 'data-do': name,
                                      'aria-keyshortcuts': keys }, label);
      b.addEventListener('click', () => act(name));
      this.buttons[name] = b;
    }
    this.buttons.play.setAttribute('aria-pressed', 'false');
    const speedLabel = el(group, 'label', { class: 'speed' }, 'Tempo ');
    this.speedInput = el(speedLabel, 'input', { type: 'range', min: '1',
                                                max: String(kSpeeds),
                                                value: String(value) });
    this.speedInput.addEventListener('input', () => speed(+this.speedInput.value));
    this.showSpeed(value);
    section.addEventListener('keydown', (event) => {
      const command = keyCommand(event);
      if (!command) return;
      event.preventDefault();
      act(command);
    });
    this.section = section;
  }

  // The list of the keys, at the end of the section.
  addKeysHelp() {
    const keys = el(this.section, 'details', { class: 'keys', open: '' });
    el(keys, 'summary', {}, 'Skróty klawiszowe (działają, gdy wybrany jest rysunek lub jeden z ' +
      'przycisków: klawiszem Tab albo kliknięciem)');
    const list = el(keys, 'ul');
    for (const [k, what] of kKeysHelp) {
      const item = el(list, 'li');
      el(item, 'kbd', {}, k);
      item.append(' – ' + what);
    }
  }

  showSpeed(value) {
    this.speedInput.value = String(value);
    this.speedInput.setAttribute('aria-valuetext', speedWords(value));
  }

  // Which buttons a state allows: `shown` whether there is one, `first`
  // and `last` whether it is the first or the last, `beforeSearch` whether
  // the search's first call is still to come.
  show({ shown, first, last, playing, beforeSearch }) {
    this.buttons.search.disabled = !shown || !beforeSearch;
    for (const name of ['start', 'back']) this.buttons[name].disabled = !shown || first;
    for (const name of ['forward', 'pass', 'end']) this.buttons[name].disabled = !shown || last;
    this.buttons.play.disabled = !shown;
    this.buttons.play.textContent = playing ? '■ Pauza' : '▶ Odtwarzaj';
    this.buttons.play.setAttribute('aria-pressed', String(playing));
  }
}
