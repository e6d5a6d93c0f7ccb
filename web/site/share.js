// The page's link to share: a button that copies the address, which after
// a run holds its numbers (examples.js), and a word on what it holds.
// Where the clipboard is refused or missing, the link is shown selected,
// to be copied by hand.
import { el } from './element.js';
import { counted, kNumbers } from './plurals.js';

// What a link with these fields opens, in words; `unlinked`: why the run
// that has answered is not in it.
export function linkWords({ steps, numbers, sought }, unlinked = null) {
  const withSteps = steps === false ? 'bez kroków' : 'z krokami';
  if (!numbers && unlinked) {
    return `Link nie obejmuje tego uruchomienia: ${unlinked}; otwiera pustą stronę.`;
  }
  if (!numbers) {
    return 'Link otwiera pustą stronę; po uruchomieniu programu będą w nim jego liczby.';
  }
  return `W linku: ${counted(numbers.length, kNumbers)} i szukana ${sought}; ` +
         `otwiera to samo uruchomienie, ${withSteps}.`;
}

export class ShareLink {
  constructor(parent) {
    const box = el(parent, 'div', { class: 'share' });
    this.button = el(box, 'button', { type: 'button' }, 'Kopiuj link');
    this.words = el(box, 'span', { class: 'share-words' });
    this.field = el(box, 'input', { type: 'text', readonly: '', hidden: '',
                                    'aria-label': 'Link do tej strony' });
    this.said = el(box, 'span', { class: 'share-said', role: 'status' });
    this.button.addEventListener('click', () => this.copy());
  }

  // The address changed: `fields` as writeAddress takes them.
  show(fields, unlinked = null) {
    this.words.textContent = linkWords(fields, unlinked);
    this.said.textContent = '';
    if (!this.field.hidden) this.field.value = location.href;
  }

  async copy() {
    const link = location.href;
    try {
      await navigator.clipboard.writeText(link);
      this.field.hidden = true;
      this.said.textContent = 'Skopiowano link.';
    } catch {
      this.field.value = link;
      this.field.hidden = false;
      this.field.focus();
      this.field.select();
      this.said.textContent = 'Przeglądarka nie pozwala kopiować: link w polu jest ' +
                              'zaznaczony, skopiuj go ręcznie.';
    }
  }
}
