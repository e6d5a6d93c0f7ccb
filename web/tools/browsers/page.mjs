// The page API every engine's page has, and what each does the same way
// through its own evaluate: waits, elements, clicks, files.
import fs from 'node:fs';
import path from 'node:path';

export const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A function and its argument as one expression, the same text for every
// driver: the argument goes as JSON, so it must be plain data.
function expression(fn, arg) {
  const source = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
  return `(${source})(${arg === undefined ? '' : JSON.stringify(arg)})`;
}

// One slice of a wait, run in the page: polls the predicate for up to `ms`.
// The wait goes on from this process across slices, so that a page that
// navigates meanwhile (and so drops the slice) is waited on still.
function waitSlice(fn, arg, ms) {
  return `(async () => {
    const predicate = ${typeof fn === 'function' ? fn.toString() : `() => (${fn})`};
    const end = performance.now() + ${ms};
    for (;;) {
      try {
        if (await predicate(${arg === undefined ? '' : JSON.stringify(arg)})) return { done: true };
      } catch (error) {
        return { error: String(error && error.message || error) };
      }
      if (performance.now() >= end) return { done: false };
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  })()`;
}

// The keys as Playwright names them ('Enter', 'Control+D', 'ArrowRight',
// 'x'): the modifiers, then the key.
export function splitKey(key) {
  if (key.length > 1 && key.endsWith('++')) return { modifiers: key.slice(0, -2).split('+'), key: '+' };
  const parts = key.split('+');
  return parts.length > 1 && parts[parts.length - 1] !== ''
    ? { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] }
    : { modifiers: [], key };
}

// What every engine's page does the same way, through its evaluate.
export class Page {
  constructor(browser) {
    this.browser = browser;
    this.listeners = { consoleError: [], request: [] };
    this.keyboard = {
      press: (key) => this.press(key),
      type: async (text) => {
        for (const c of text) await this.press(c);
      },
    };
  }

  // 'consoleError' (text): an error on the console or one the page threw,
  // or a warning on the console, its text after 'warning: ';
  // 'request' (url): a request the page made.
  on(event, listener) {
    this.listeners[event].push(listener);
    return this;
  }

  emit(event, value) {
    for (const listener of this.listeners[event]) listener(value);
  }

  // Waits until fn(arg) is truthy in the page, polling; default 30 s, as
  // Playwright's.
  async waitForFunction(fn, arg, { timeout = 30000 } = {}) {
    const end = Date.now() + (timeout || Infinity);
    let lastError = null;
    for (;;) {
      const left = end - Date.now();
      let answer;
      try {
        answer = await this.poll(fn, arg, Math.max(0, Math.min(1000, left)));
      } catch (error) {
        lastError = error.message;  // a navigation under way, as a rule
        answer = { done: false };
        await delay(50);
      }
      if (answer && answer.done) return true;
      if (answer && answer.error) {
        lastError = answer.error;
        await delay(20);
      }
      if (Date.now() >= end) {
        throw new Error(`waitForFunction: not true after ${timeout} ms: ${String(fn).slice(0, 300)}` +
                        (lastError ? `; last error: ${lastError}` : ''));
      }
    }
  }

  // { done } or { error }: fn(arg) polled in the page for up to `ms`.
  poll(fn, arg, ms) {
    return this.evaluateExpression(waitSlice(fn, arg, ms));
  }

  evaluate(fn, arg) {
    return this.evaluateExpression(expression(fn, arg));
  }

  // Waits for the selector to match an element, as Playwright does, and
  // runs fn(element, arg) on it in the page.
  async onElement(selector, fn, arg) {
    await this.waitForFunction((s) => document.querySelector(s) !== null, selector);
    return this.evaluateExpression(
      `(${fn.toString()})(document.querySelector(${JSON.stringify(selector)}), ` +
      `${arg === undefined ? 'undefined' : JSON.stringify(arg)})`);
  }

  textContent(selector) {
    return this.onElement(selector, (e) => e.textContent);
  }

  innerText(selector) {
    return this.onElement(selector, (e) => e.innerText);
  }

  getAttribute(selector, name) {
    return this.onElement(selector, (e, n) => e.getAttribute(n), name);
  }

  isChecked(selector) {
    return this.onElement(selector, (e) => e.checked);
  }

  isEnabled(selector) {
    return this.onElement(selector, (e) => !e.disabled);
  }

  focus(selector) {
    return this.onElement(selector, (e) => { e.focus(); });
  }

  // The first element the selector matches whose text holds `hasText`
  // (blanks taken as one), once it can be clicked: its index among the
  // matches.
  async actionable(selector, hasText) {
    let index = -1;
    await this.waitForFunction(([s, text]) => {
      const all = [...document.querySelectorAll(s)];
      const squeeze = (t) => t.replace(/\s+/g, ' ').trim().toLowerCase();
      const at = all.findIndex((e) => text === null || squeeze(e.textContent).includes(squeeze(text)));
      const e = all[at];
      return e && e.isConnected && e.getClientRects().length > 0 && !e.disabled;
    }, [selector, hasText ?? null]);
    index = await this.evaluate(([s, text]) => {
      const squeeze = (t) => t.replace(/\s+/g, ' ').trim().toLowerCase();
      return [...document.querySelectorAll(s)]
        .findIndex((e) => text === null || squeeze(e.textContent).includes(squeeze(text)));
    }, [selector, hasText ?? null]);
    return index;
  }

  async click(selector, { hasText } = {}) {
    await this.clickNth(selector, await this.actionable(selector, hasText));
  }

  async check(selector) {
    if (!await this.isChecked(selector)) await this.click(selector);
    if (!await this.isChecked(selector)) throw new Error(`check: ${selector} is still not checked`);
  }

  async uncheck(selector) {
    if (await this.isChecked(selector)) await this.click(selector);
    if (await this.isChecked(selector)) throw new Error(`uncheck: ${selector} is still checked`);
  }

  async setChecked(selector, checked) {
    await (checked ? this.check(selector) : this.uncheck(selector));
  }

  // A script file added to the page, as its own text.
  addScriptTag({ path: file }) {
    return this.evaluate((source) => {
      const script = document.createElement('script');
      script.textContent = source;
      document.head.append(script);
    }, fs.readFileSync(file, 'utf8'));
  }

  // `files`: a path, or { name, mimeType, buffer }, which the drivers that
  // take only paths get as a file of that name in a folder of its own.
  filePath(files) {
    if (typeof files === 'string') return path.resolve(files);
    const folder = fs.mkdtempSync(path.join(this.browser.work, 'upload-'));
    const file = path.join(folder, files.name);
    fs.writeFileSync(file, files.buffer);
    return file;
  }
}
