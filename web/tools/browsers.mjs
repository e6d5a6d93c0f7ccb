// The browsers the page is tested and measured in, behind one small page
// API, and the servers that serve it:
//  - chromium: Debian's Chromium, through playwright-core;
//  - firefox: Debian's Firefox ESR, through puppeteer-core over WebDriver
//    BiDi;
//  - webkit: WebKitGTK's MiniBrowser, through WebKitWebDriver and
//    selenium-webdriver, on an Xvfb display of its own (MiniBrowser has no
//    headless mode).
// Each engine's programs are found on PATH, or taken from WB_CHROMIUM,
// WB_FIREFOX, WB_WEBKIT_DRIVER, WB_MINIBROWSER and WB_XVFB, or from the
// `paths` given to find() and launch(). From the shell:
//   node web/tools/browsers.mjs version ENGINE
// prints the engine's version, or says what to install and exits with 77.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const engines = ['chromium', 'firefox', 'webkit'];
export const engineNames = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };

const kInstall = {
  chromium: 'Debian: apt-get install chromium',
  firefox: 'Debian: apt-get install firefox-esr',
  webkit: 'Debian: apt-get install webkit2gtk-driver xvfb',
};

// Whatever this process started and has not stopped yet: ended with it, so
// that a test that fails half way leaves no browser or display behind.
const children = new Set();
// Started for this process by a driver's library: pid to the program it
// runs, so that a pid the system has given to another since is left be.
const otherPids = new Map();
const endChildren = () => {
  for (const child of children) child.kill('SIGKILL');
  for (const [pid, executable] of otherPids) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`) === executable) process.kill(pid, 'SIGKILL');
    } catch {
      // gone already
    }
  }
};
process.on('exit', endChildren);
// A signal ends the process without its 'exit': the children first, then
// the signal as it was meant.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    endChildren();
    process.kill(process.pid, signal);
  });
}
function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}

// This process's children running `executable`.
function childrenRunning(executable) {
  const want = fs.realpathSync(executable);
  const found = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === process.pid && fs.readlinkSync(`/proc/${name}/exe`) === want) {
        found.push(Number(name));
      }
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

function onPath(name) {
  if (name.includes('/')) return fs.existsSync(name) ? path.resolve(name) : null;
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir || '.', name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      if (fs.statSync(file).isFile()) return file;
    } catch {
      // not here
    }
  }
  return null;
}

// MiniBrowser lies beside WebKitGTK's library, which Debian keeps under its
// multiarch folder and other systems under libexec.
function findMiniBrowser() {
  const folders = [];
  for (const top of ['/usr/lib', '/usr/lib64', '/usr/libexec', '/usr/local/lib']) {
    let names = [];
    try {
      names = fs.readdirSync(top);
    } catch {
      continue;
    }
    for (const name of names) {
      if (/^webkit2?gtk-[\d.]+$/.test(name)) folders.push(path.join(top, name));
      else if (name.endsWith('-linux-gnu')) {
        try {
          for (const inner of fs.readdirSync(path.join(top, name))) {
            if (/^webkit2?gtk-[\d.]+$/.test(inner)) folders.push(path.join(top, name, inner));
          }
        } catch {
          // not a folder
        }
      }
    }
  }
  // The newest API first: 6.0, then 4.1, then 4.0.
  folders.sort((a, b) => path.basename(b).localeCompare(path.basename(a), 'en', { numeric: true }));
  for (const folder of folders) {
    const file = path.join(folder, 'MiniBrowser');
    if (onPath(file)) return file;
  }
  return null;
}

// The programs an engine needs: { executable, driver, xvfb }, or
// { missing } saying what to install.
export function find(engine, paths = {}) {
  const setting = (name) => paths[name] || process.env[`WB_${name.toUpperCase()}`];
  // A program named in a setting is that one or none; else the first of
  // these names on PATH.
  const program = (name, ...names) => (setting(name) ? onPath(setting(name))
    : names.map(onPath).find(Boolean)) || null;
  if (engine === 'chromium') {
    const executable = program('chromium', 'chromium', 'chromium-browser');
    return executable ? { engine, executable }
                      : { engine, missing: `chromium is missing (${kInstall.chromium})` };
  }
  if (engine === 'firefox') {
    const executable = program('firefox', 'firefox-esr', 'firefox');
    return executable ? { engine, executable }
                      : { engine, missing: `firefox is missing (${kInstall.firefox})` };
  }
  if (engine === 'webkit') {
    const driver = program('webkit_driver', 'WebKitWebDriver');
    const executable = setting('minibrowser') ? program('minibrowser') : findMiniBrowser();
    const xvfb = program('xvfb', 'Xvfb');
    const lacking = [!driver && 'WebKitWebDriver', !executable && 'MiniBrowser', !xvfb && 'Xvfb']
      .filter(Boolean);
    return lacking.length === 0 ? { engine, executable, driver, xvfb }
      : { engine, missing: `${lacking.join(' and ')} ${lacking.length > 1 ? 'are' : 'is'} missing ` +
                           `(${kInstall.webkit})` };
  }
  throw new Error(`unknown engine ${engine} (known: ${engines.join(', ')})`);
}

// The engine named by `--engine NAME` (or `--engine=NAME`) among the
// arguments, or by WB_ENGINE, else chromium; and the arguments without it.
export function engineOption(args, fallback = process.env.WB_ENGINE || 'chromium') {
  const rest = [];
  let engine = fallback;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--engine') engine = args[++i];
    else if (args[i].startsWith('--engine=')) engine = args[i].slice('--engine='.length);
    else rest.push(args[i]);
  }
  if (!engines.includes(engine)) {
    throw new Error(`unknown engine ${engine} (known: ${engines.join(', ')})`);
  }
  return { engine, args: rest };
}

function temporaryFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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
function splitKey(key) {
  if (key.length > 1 && key.endsWith('++')) return { modifiers: key.slice(0, -2).split('+'), key: '+' };
  const parts = key.split('+');
  return parts.length > 1 && parts[parts.length - 1] !== ''
    ? { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] }
    : { modifiers: [], key };
}

// What every engine's page does the same way, through its evaluate.
class Page {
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

  // 'consoleError' (text): an error on the console or one the page threw;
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

// ---- Chromium, through Playwright.

class ChromiumPage extends Page {
  constructor(browser, page) {
    super(browser);
    this.page = page;
    page.on('console', (m) => {
      if (m.type() === 'error') this.emit('consoleError', m.text());
    });
    page.on('pageerror', (e) => this.emit('consoleError', e.message));
    page.on('request', (r) => this.emit('request', r.url()));
  }

  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  async url() { return this.page.url(); }
  evaluateExpression(text) { return this.page.evaluate(text); }
  press(key) { return this.page.keyboard.press(key); }
  clickNth(selector, index) { return this.page.locator(selector).nth(index).click(); }
  setInputFiles(selector, files) { return this.page.setInputFiles(selector, files); }
  screenshot(file) { return this.page.screenshot({ path: file }); }
  emulateReducedMotion(on) { return this.page.emulateMedia({ reducedMotion: on ? 'reduce' : null }); }
  close() { return this.page.close(); }
}

async function launchChromium(programs, options, work) {
  const { default: playwright } = await import('playwright-core');
  // As root Chromium's sandbox cannot start; as anyone else it can.
  const args = [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
                '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync'];
  if (options.reducedMotion) args.push('--force-prefers-reduced-motion');
  const context = await playwright.chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: programs.executable,
    headless: true,
    args,
    viewport: options.viewport,
    serviceWorkers: options.serviceWorkers ? 'allow' : 'block',
  });
  return {
    capabilities: { emulateReducedMotion: true, reducedMotionAtLaunch: true,
                    consoleFromStart: true, requests: 'driver', reloadTypeAfterIsolation: true },
    newPage: async (browser) => new ChromiumPage(browser, await context.newPage()),
    close: () => context.close(),
  };
}

// ---- Firefox, through Puppeteer over WebDriver BiDi.

const kPuppeteerKeys = { Space: ' ' };

class FirefoxPage extends Page {
  constructor(browser, page) {
    super(browser);
    this.page = page;
    page.on('console', (m) => {
      if (m.type() === 'error') this.emit('consoleError', m.text());
    });
    page.on('pageerror', (e) => this.emit('consoleError', e.message || String(e)));
    page.on('request', (r) => this.emit('request', r.url()));
  }

  async goto(url) { await this.page.goto(url); }
  async reload() { await this.page.reload(); }
  async url() { return this.page.url(); }
  evaluateExpression(text) { return this.page.evaluate(text); }

  async press(name) {
    const { modifiers, key } = splitKey(name);
    for (const m of modifiers) await this.page.keyboard.down(m);
    // A letter under Control is the letter's key, as a keyboard sends it.
    await this.page.keyboard.press(kPuppeteerKeys[key] ||
                                   (modifiers.length && key.length === 1 ? key.toLowerCase() : key));
    for (const m of modifiers.reverse()) await this.page.keyboard.up(m);
  }

  async clickNth(selector, index) {
    const all = await this.page.$$(selector);
    await all[index].click();
  }

  async setInputFiles(selector, files) {
    await this.waitForFunction((s) => document.querySelector(s) !== null, selector);
    const input = await this.page.$(selector);
    await input.uploadFile(this.filePath(files));
  }

  async screenshot(file) { await this.page.screenshot({ path: file }); }
  async close() { await this.page.close(); }
}

async function launchFirefox(programs, options, work) {
  const { default: puppeteer } = await import('puppeteer-core');
  const prefs = {};
  if (!options.serviceWorkers) prefs['dom.serviceWorkers.enabled'] = false;
  if (options.reducedMotion) prefs['ui.prefersReducedMotion'] = 1;
  // No SharedArrayBuffer, isolated or not: the page's one-thread path.
  if (!options.sharedMemory) prefs['javascript.options.shared_memory'] = false;
  // Firefox counts the machine's CPUs, not those the process may run on.
  if (options.cpus) prefs['dom.maxHardwareConcurrency'] = options.cpus;
  const profile = path.join(work, 'profile');
  fs.mkdirSync(profile);
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: programs.executable,
    headless: true,
    userDataDir: profile,
    defaultViewport: options.viewport,
    extraPrefsFirefox: prefs,
  });
  return {
    // Media emulation needs CDP, which Firefox does not speak; its pref
    // for reduced motion is read at launch.
    capabilities: { emulateReducedMotion: false, reducedMotionAtLaunch: true,
                    consoleFromStart: true, requests: 'driver', reloadTypeAfterIsolation: true },
    newPage: async (b) => new FirefoxPage(b, await browser.newPage()),
    close: () => browser.close(),
  };
}

// ---- WebKitGTK, through WebKitWebDriver and Selenium.

// Starts Xvfb on a display it picks itself (-displayfd): the display's
// name, and the server.
async function startXvfb(xvfb) {
  const child = track(spawn(xvfb, ['-displayfd', '3', '-screen', '0', '1920x1200x24',
                                   '-nolisten', 'tcp'],
                            { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] }));
  let said = '';
  child.stderr.on('data', (d) => { said = (said + d).slice(-2000); });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before its display was ready: ${said}`)));
  });
  child.stdio[3].destroy();
  return { display, child };
}

// WebKitWebDriver's session cannot catch what the page writes on its
// console, and MiniBrowser writes none of it in its private session: the
// page's own console.error and its uncaught errors are caught in the page,
// from the end of each load. Requests are read from its resource timing.
const kCatcher = `(() => {
  if (window.__wbCaught) return;
  window.__wbCaught = [];
  const keep = (text) => window.__wbCaught.push(String(text));
  const error = console.error.bind(console);
  console.error = (...args) => { keep(args.map(String).join(' ')); error(...args); };
  addEventListener('error', (e) => keep(e.message));
  addEventListener('unhandledrejection', (e) => keep(e.reason && e.reason.message || e.reason));
})()`;

let seleniumKeys = null;
function seleniumKey(Key, name) {
  seleniumKeys ??= {
    Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, Escape: Key.ESCAPE,
    ArrowRight: Key.ARROW_RIGHT, ArrowLeft: Key.ARROW_LEFT, ArrowUp: Key.ARROW_UP,
    ArrowDown: Key.ARROW_DOWN, Home: Key.HOME, End: Key.END, Delete: Key.DELETE,
    Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, Meta: Key.META, Space: ' ',
  };
  if (name.length === 1) return name;
  if (!(name in seleniumKeys)) throw new Error(`no WebDriver key for ${name}`);
  return seleniumKeys[name];
}

class WebKitPage extends Page {
  constructor(browser, session, handle) {
    super(browser);
    this.session = session;
    this.handle = handle;
    this.seen = new Set();
  }

  // One window of the session is current at a time.
  async use() {
    if (this.session.current !== this.handle) {
      await this.session.driver.switchTo().window(this.handle);
      this.session.current = this.handle;
    }
    return this.session.driver;
  }

  async script(text) {
    const driver = await this.use();
    const answer = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => ${text}).then(
         (value) => done({ value: value === undefined ? null : value }),
         (error) => done({ error: String(error && error.stack || error) }));`);
    if (answer && 'error' in answer) throw new Error(answer.error.split('\n')[0]);
    return answer ? answer.value : null;
  }

  async evaluateExpression(text) {
    const value = await this.script(text);
    await this.collect();
    return value;
  }

  // An asynchronous script still running when the page navigates is never
  // answered by WebKitWebDriver: a wait looks once a call, synchronously,
  // and polls from here.
  async poll(fn, arg, ms) {
    const source = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
    const answer = await (await this.use()).executeScript(`try {
        const value = (${source})(${arg === undefined ? '' : JSON.stringify(arg)});
        if (value && typeof value.then === 'function') return { later: true };
        return { done: !!value };
      } catch (error) {
        return { error: String(error && error.message || error) };
      }`);
    if (answer && answer.later) return super.poll(fn, arg, ms);
    if (answer && !answer.done && !answer.error) await delay(Math.min(ms, 20));
    return answer;
  }

  // What the catcher kept, and the requests the page's resource timing
  // shows, since the last look.
  async collect() {
    let found;
    try {
      found = await this.script(`(() => {
        const caught = (window.__wbCaught || []).splice(0);
        const names = ['navigation', 'resource'].flatMap((type) =>
          performance.getEntriesByType(type).map((e) => e.name));
        return { caught, names };
      })()`);
    } catch {
      return;  // between two documents
    }
    for (const text of found.caught) this.emit('consoleError', text);
    for (const name of found.names) {
      if (!this.seen.has(name) && !name.startsWith('about:')) {
        this.seen.add(name);
        this.emit('request', name);
      }
    }
  }

  async loaded() {
    this.seen.clear();
    await this.script(kCatcher);
    await this.collect();
  }

  async goto(url) {
    await this.collect();
    const driver = await this.use();
    try {
      await driver.get(url);
    } catch (error) {
      // A window's first load now and then never ends for WebKitWebDriver
      // (about once a suite here), and the window answers nothing more:
      // the page goes on in a new window, once.
      if (error.name !== 'TimeoutError') throw error;
      console.log(`# WebKitWebDriver: the load of ${url} did not end; again in a new window`);
      await driver.switchTo().newWindow('window');
      this.handle = await driver.getWindowHandle();
      this.session.current = this.handle;
      await sizeWindow(driver, this.session.viewport);
      await driver.get(url);
    }
    await this.loaded();
  }

  async reload() {
    await this.collect();
    await (await this.use()).navigate().refresh();
    await this.loaded();
  }

  async url() { return (await this.use()).getCurrentUrl(); }

  async press(name) {
    const { Key } = this.session.webdriver;
    const { modifiers, key } = splitKey(name);
    const actions = (await this.use()).actions({ async: true });
    for (const m of modifiers) actions.keyDown(seleniumKey(Key, m));
    const k = seleniumKey(Key, modifiers.length && key.length === 1 ? key.toLowerCase() : key);
    actions.keyDown(k).keyUp(k);
    for (const m of [...modifiers].reverse()) actions.keyUp(seleniumKey(Key, m));
    await actions.perform();
  }

  async clickNth(selector, index) {
    const { By } = this.session.webdriver;
    const all = await (await this.use()).findElements(By.css(selector));
    await all[index].click();
  }

  async setInputFiles(selector, files) {
    const { By } = this.session.webdriver;
    await this.waitForFunction((s) => document.querySelector(s) !== null, selector);
    const input = await (await this.use()).findElement(By.css(selector));
    await input.sendKeys(this.filePath(files));
  }

  async screenshot(file) {
    fs.writeFileSync(file, Buffer.from(await (await this.use()).takeScreenshot(), 'base64'));
  }

  async close() {
    await this.collect();
    const driver = await this.use();
    await driver.close();
    await driver.switchTo().window(this.session.home);
    this.session.current = this.session.home;
  }
}

// Sets a window's viewport (not its outer size) to `viewport`.
async function sizeWindow(driver, viewport) {
  if (!viewport) return;
  await driver.manage().window().setRect({ width: viewport.width, height: viewport.height });
  const inner = await driver.executeScript('return [innerWidth, innerHeight]');
  await driver.manage().window().setRect({
    width: 2 * viewport.width - inner[0], height: 2 * viewport.height - inner[1] });
}

async function launchWebKit(programs, options, work) {
  const { default: webdriver } = await import('selenium-webdriver');
  const { default: remote } = await import('selenium-webdriver/remote/index.js');
  const xvfb = await startXvfb(programs.xvfb);
  const args = ['--automation'];
  if (!options.serviceWorkers) args.push('--features=-ServiceWorkers');
  // The driver's own service, by its path: Selenium looks nothing up and
  // downloads nothing.
  // What the driver and the browser say goes to a log, told when the
  // launch fails: GTK's warnings as the session ends are noise.
  const log = path.join(work, 'webkit.log');
  const logFd = fs.openSync(log, 'w');
  const service = new remote.DriverService.Builder(programs.driver)
    .setLoopback(true)
    .setEnvironment({ ...process.env, DISPLAY: xvfb.display })
    .setStdio(['ignore', logFd, logFd])
    .build();
  let driver;
  let driverPids = [];
  try {
    const before = new Set(childrenRunning(programs.driver));
    const address = await service.start().finally(() => fs.closeSync(logFd));
    // Selenium keeps the driver's process to itself: its pid, to end it
    // should this process end without closing the browser.
    driverPids = childrenRunning(programs.driver).filter((pid) => !before.has(pid));
    for (const pid of driverPids) otherPids.set(pid, fs.realpathSync(programs.driver));
    driver = await new webdriver.Builder()
      .usingServer(address)
      .disableEnvironmentOverrides()
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: programs.executable, args },
      })
      .build();
    await driver.manage().setTimeouts({ script: 10 * 60 * 1000, pageLoad: 60 * 1000 });
    const home = await driver.getWindowHandle();
    const version = (await driver.getCapabilities()).get('browserVersion');
    const session = { driver, webdriver, home, current: home, viewport: options.viewport };
    return {
      version: `WebKitGTK ${version}`,
      // WebDriver has no media emulation, MiniBrowser no setting for it.
      // A reload that takes the page into a cross-origin isolated browsing
      // context group of its own is a 'navigate' in its navigation timing.
      capabilities: { emulateReducedMotion: false, reducedMotionAtLaunch: false,
                      consoleFromStart: false, requests: 'resource-timing',
                      reloadTypeAfterIsolation: false },
      newPage: async (browser) => {
        await driver.switchTo().newWindow('window');
        const handle = await driver.getWindowHandle();
        session.current = handle;
        await sizeWindow(driver, options.viewport);
        return new WebKitPage(browser, session, handle);
      },
      close: async () => {
        try {
          await driver.quit();
        } finally {
          await service.kill();
          for (const pid of driverPids) otherPids.delete(pid);
          xvfb.child.kill();
        }
      },
    };
  } catch (error) {
    if (driver) await driver.quit().catch(() => {});
    await service.kill();
    for (const pid of driverPids) otherPids.delete(pid);
    xvfb.child.kill();
    error.message += `; WebKitWebDriver said: ${fs.readFileSync(log, 'utf8').slice(-2000)}`;
    throw error;
  }
}

// ---- Browsers with no driver attached.

// A Firefox profile of its own started by hand: nothing shown on a first
// run, no updates, no telemetry, no studies, nothing fetched in the
// background; and every address but loopback's (never proxied) sent to a
// proxy on a closed loopback port, so that nothing else is reached.
const kFirefoxPlainPrefs = {
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'startup.homepage_welcome_url': '',
  'startup.homepage_welcome_url.additional': '',
  'browser.aboutwelcome.enabled': false,
  'browser.sessionstore.resume_from_crash': false,
  'toolkit.startup.max_resumed_crashes': -1,
  'browser.tabs.warnOnClose': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'datareporting.policy.dataSubmissionPolicyBypassNotification': true,
  'datareporting.healthreport.uploadEnabled': false,
  'toolkit.telemetry.enabled': false,
  'toolkit.telemetry.unified': false,
  'toolkit.telemetry.archive.enabled': false,
  'toolkit.telemetry.server': '',
  'browser.ping-centre.telemetry': false,
  'app.update.disabledForTesting': true,
  'app.update.auto': false,
  'app.update.checkInstallTime': false,
  'app.normandy.enabled': false,
  'app.shield.optoutstudies.enabled': false,
  'extensions.update.enabled': false,
  'extensions.getAddons.cache.enabled': false,
  'extensions.blocklist.enabled': false,
  'extensions.systemAddon.update.enabled': false,
  'services.settings.server': 'data:,#remote-settings-dummy/v1',
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.downloads.enabled': false,
  'browser.safebrowsing.blockedURIs.enabled': false,
  'browser.safebrowsing.provider.mozilla.updateURL': '',
  'browser.safebrowsing.provider.google4.updateURL': '',
  'browser.newtabpage.enabled': false,
  'browser.newtabpage.activity-stream.feeds.topsites': false,
  'browser.newtabpage.activity-stream.feeds.section.topstories': false,
  'browser.topsites.contile.enabled': false,
  'browser.search.update': false,
  'browser.region.update.enabled': false,
  'browser.region.network.url': '',
  'geo.provider.network.url': '',
  'media.gmp-manager.url': '',
  'media.gmp-gmpopenh264.autoupdate': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.prefetch-next': false,
  'network.predictor.enabled': false,
  'network.http.speculative-parallel-limit': 0,
  'network.trr.mode': 5,
  'network.proxy.type': 1,
  'network.proxy.http': '127.0.0.1',
  'network.proxy.http_port': 1,
  'network.proxy.ssl': '127.0.0.1',
  'network.proxy.ssl_port': 1,
  'network.proxy.share_proxy_settings': true,
  // The page's console on standard output, for the browser's log.
  'devtools.console.stdout.content': true,
  'browser.dom.window.dump.enabled': true,
};

// A browser of that engine started as a plain process on `url`, with a
// fresh profile and no remote agent (no WebDriver, BiDi or Marionette, no
// DevTools port): a page that drives itself (web/tools/stress.mjs's) runs
// there as in a user's browser. It reaches 127.0.0.1 alone (Firefox and
// Chromium through a proxy on a closed port for anything else; MiniBrowser
// with the same in its environment). What the browser writes goes to
// `log`. Options:
//   cpus     the CPUs the page is told of (Firefox), as launch()'s
//   display  'headless' (default) or 'xvfb': Firefox and Chromium on an
//            Xvfb display of their own; MiniBrowser always has one
//   prefs    more Firefox preferences, for a look at one
//   paths    the programs, as find() takes them
// It has version, work, log and close().
export async function launchPlain(engine, url, { cpus = 0, display = 'headless', prefs = {},
                                                 paths = {} } = {}) {
  const programs = find(engine, paths);
  if (programs.missing) throw new Error(programs.missing);
  const work = temporaryFolder(`wb-plain-${engine}-`);
  const profile = path.join(work, 'profile');
  fs.mkdirSync(profile);
  const log = path.join(work, 'browser.log');
  // Nothing that would start a remote agent after all; Firefox takes its
  // remote settings' server from the prefs only where this says so.
  const env = { ...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' };
  delete env.MOZ_MARIONETTE;
  let xvfb = null;
  let args;
  try {
    if (engine === 'webkit' || display === 'xvfb') {
      xvfb = await startXvfb(programs.xvfb || find('webkit', paths).xvfb || onPath('Xvfb'));
      env.DISPLAY = xvfb.display;
    }
    if (engine === 'firefox') {
      fs.writeFileSync(path.join(profile, 'user.js'), Object.entries({
        ...kFirefoxPlainPrefs, ...(cpus ? { 'dom.maxHardwareConcurrency': cpus } : {}), ...prefs,
      }).map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
        .join(''));
      env.MOZ_CRASHREPORTER_DISABLE = '1';
      args = [...(display === 'xvfb' ? [] : ['--headless']), '--no-remote', '--new-instance',
              '--profile', profile, url];
    } else if (engine === 'chromium') {
      args = [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
              ...(display === 'xvfb' ? [] : ['--headless']),
              '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
              '--disable-background-networking', '--disable-component-update',
              '--disable-sync', '--disable-breakpad', '--proxy-server=http://127.0.0.1:1',
              '--enable-logging=stderr', `--user-data-dir=${profile}`, url];
    } else {
      for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) {
        env[name] = path.join(profile, name.toLowerCase());
        fs.mkdirSync(env[name]);
      }
      Object.assign(env, { http_proxy: 'http://127.0.0.1:1', https_proxy: 'http://127.0.0.1:1',
                           no_proxy: '127.0.0.1,localhost' });
      args = ['--enable-write-console-messages-to-stdout=true', url];
    }
  } catch (error) {
    xvfb?.child.kill();
    fs.rmSync(work, { recursive: true, force: true });
    throw error;
  }
  const logFd = fs.openSync(log, 'w');
  // A process group of its own, ended whole: its content processes too.
  const child = spawn(programs.executable, args, { env, detached: true,
                                                   stdio: ['ignore', logFd, logFd] });
  fs.closeSync(logFd);
  const group = { kill: (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // gone already
    }
  } };
  children.add(group);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return {
    engine,
    work,
    log,
    pid: child.pid,
    version: engine === 'webkit' ? 'WebKitGTK MiniBrowser' : versionOf(programs.executable),
    exited,
    close: async () => {
      group.kill('SIGTERM');
      await Promise.race([exited, delay(5000)]);
      group.kill('SIGKILL');
      children.delete(group);
      xvfb?.child.kill();
      fs.rmSync(work, { recursive: true, force: true });
    },
  };
}

// ---- The engines behind one API.

function versionOf(executable) {
  // Debian's chromium script says something of its own on standard error.
  const line = execFileSync(executable, ['--version'], { stdio: ['ignore', 'pipe', 'ignore'] })
    .toString().trim().split('\n')[0];
  return line.replace(/ built on .*$/, '');
}

// A browser of that engine, with a fresh profile:
//   serviceWorkers  false to refuse them (default true)
//   viewport        { width, height }
//   reducedMotion   prefers-reduced-motion: reduce from the start, where
//                   the engine can (capabilities.reducedMotionAtLaunch)
//   sharedMemory    false to take SharedArrayBuffer away (Firefox only)
//   cpus            the CPUs the page is told of, where the engine counts the
//                   machine's rather than those it may run on (Firefox)
//   paths           the programs, as find() takes them
// It has version, capabilities ({ emulateReducedMotion: page.
// emulateReducedMotion() works; reducedMotionAtLaunch; consoleFromStart:
// console errors are seen from the page's start, workers' included, rather
// than from the end of its load; requests: 'driver' or 'resource-timing';
// reloadTypeAfterIsolation: a reload into cross-origin isolation has the
// navigation type 'reload' }), newPage() and close().
export async function launch(engine, { serviceWorkers = true, viewport = { width: 1280, height: 720 },
                                       reducedMotion = false, sharedMemory = true,
                                       cpus = 0, paths = {} } = {}) {
  const programs = find(engine, paths);
  if (programs.missing) throw new Error(programs.missing);
  const work = temporaryFolder(`wb-${engine}-`);
  const options = { serviceWorkers, viewport, reducedMotion, sharedMemory, cpus };
  const start = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit }[engine];
  let inner;
  try {
    inner = await start(programs, options, work);
  } catch (error) {
    fs.rmSync(work, { recursive: true, force: true });
    throw error;
  }
  const browser = {
    engine,
    work,
    version: inner.version || versionOf(programs.executable),
    capabilities: inner.capabilities,
    newPage: () => inner.newPage(browser),
    close: async () => {
      try {
        await inner.close();
      } finally {
        fs.rmSync(work, { recursive: true, force: true });
      }
    },
  };
  return browser;
}

// The engine's version as the summaries give it ('Chromium 156.0...',
// 'Mozilla Firefox 153...', 'WebKitGTK 2.50...'); WebKitGTK's only from a
// session, its programs having no --version.
export async function version(engine, paths = {}) {
  const programs = find(engine, paths);
  if (programs.missing) throw new Error(programs.missing);
  if (engine !== 'webkit') return versionOf(programs.executable);
  const browser = await launch(engine, { paths, viewport: null });
  await browser.close();
  return browser.version;
}

// ---- Servers.

// Starts a server and waits for the address it prints (the first URL on
// its standard output), ending in '/'. Its standard error: shown, or
// dropped when `quiet`.
export function serve(command, args, { cwd = root, quiet = false } = {}) {
  return new Promise((resolve, reject) => {
    const child = track(spawn(command, args, {
      cwd, stdio: ['ignore', 'pipe', quiet ? 'ignore' : 'inherit'] }));
    let said = '';
    child.on('error', reject);
    child.once('exit', (code) => reject(new Error(`${command} ended (${code}) before giving its address`)));
    child.stdout.setEncoding('utf8');
    const read = (text) => {
      said += text;
      const url = said.includes('\n') && said.match(/http:\/\/[^\s)]+/);
      if (url) {
        child.stdout.off('data', read);
        child.stdout.resume();  // what it says later is not kept
        resolve({ child, url: url[0].replace(/\/$/, '').replace('//0.0.0.0', '//127.0.0.1') + '/' });
      }
    };
    child.stdout.on('data', read);
  });
}

// The site as web/serve.sh serves it, cross-origin isolated.
export function serveSite(port = 0, options = {}) {
  return serve(path.join(root, 'web/serve.sh'), [String(port)], options);
}

export function stop(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null || server.child.signalCode !== null) resolve();
    else {
      server.child.once('exit', () => resolve());
      server.child.kill();
    }
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const [command, engine] = process.argv.slice(2);
  if (command !== 'version' || !engines.includes(engine)) {
    console.error(`usage: node web/tools/browsers.mjs version ${engines.join('|')}`);
    process.exit(2);
  }
  const programs = find(engine);
  if (programs.missing) {
    console.error(`${engineNames[engine]}: ${programs.missing}`);
    process.exit(77);
  }
  version(engine).then((text) => console.log(text), (error) => {
    console.error(`${engineNames[engine]}: ${error.message}`);
    process.exit(1);
  });
}
