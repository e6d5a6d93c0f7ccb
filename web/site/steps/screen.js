// The picture over the whole window, for a projector or a phone held
// across: a button, and full screen where the browser gives it to an
// element. Where it does not (a phone's browser that gives it to videos
// alone), the picture still covers the page. Esc, or the button again,
// brings the page back.
import { el } from '../element.js';

export class LargeMode {
  // The button goes at the end of `section`, which it shows large;
  // `changed` is called once it has changed size.
  constructor(section, changed) {
    this.section = section;
    this.changed = changed;
    this.on = false;
    this.button = el(section, 'button', { type: 'button', class: 'large-button',
                                          'data-large': '', 'aria-pressed': 'false' },
                     'Duży obraz');
    this.button.addEventListener('click', () => this.set(!this.on));
    // Full screen left with the browser's own key or gesture.
    document.addEventListener('fullscreenchange', () => {
      if (this.on && document.fullscreenElement !== section) this.set(false);
    });
    section.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && this.on) this.set(false);
    });
  }

  set(on) {
    if (on === this.on) return;
    this.on = on;
    this.section.classList.toggle('large-mode', on);
    this.button.setAttribute('aria-pressed', String(on));
    const full = document.fullscreenElement;
    if (on && !full && document.fullscreenEnabled && this.section.requestFullscreen) {
      this.section.requestFullscreen().catch(() => {});
    } else if (!on && full === this.section) {
      document.exitFullscreen().catch(() => {});
    }
    this.changed();
  }
}
