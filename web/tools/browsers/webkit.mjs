// WebKitGTK's MiniBrowser, through WebKitWebDriver and Selenium, on an
// Xvfb display of its own (MiniBrowser has no headless mode).
import fs from 'node:fs';
import path from 'node:path';
import { Page, delay, splitKey } from './page.mjs';
import { childrenRunning, forgetPid, keepPid, startXvfb } from './processes.mjs';

// WebKitWebDriver's session cannot catch what the page writes on its
// console, and MiniBrowser writes none of it in its private session: the
// page's own console.error and console.warn and its uncaught errors are
// caught in the page, from the end of each load. Requests are read from its
// resource timing.
const kCatcher = `(() => {
  if (window.__wbCaught) return;
  window.__wbCaught = [];
  const keep = (text) => window.__wbCaught.push(String(text));
  const error = console.error.bind(console);
  console.error = (...args) => { keep(args.map(String).join(' ')); error(...args); };
  const warn = console.warn.bind(console);
  console.warn = (...args) => { keep('warning: ' + args.map(String).join(' ')); warn(...args); };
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

  // WebDriver's Print Page, where WebKitWebDriver answers it; sizes in cm.
  async pdf(paper) {
    const pageSize = paper === 'A4' ? { width: 21, height: 29.7 } : { width: 21.59, height: 27.94 };
    const driver = await this.use();
    return Buffer.from(await driver.printPage({ pageSize, background: true }), 'base64');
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
    const perform = async () => {
      const actions = (await this.use()).actions({ async: true });
      for (const m of modifiers) actions.keyDown(seleniumKey(Key, m));
      const k = seleniumKey(Key, modifiers.length && key.length === 1 ? key.toLowerCase() : key);
      actions.keyDown(k).keyUp(k);
      for (const m of [...modifiers].reverse()) actions.keyUp(seleniumKey(Key, m));
      await actions.perform();
    };
    try {
      await perform();
    } catch (error) {
      // On a machine running three browsers' suites at once, WebKitWebDriver
      // now and then answers a key's actions with an error that says
      // nothing, the key not pressed: once more. A key pressed twice would
      // show in what the test then waits for, and fail it.
      if (error.name !== 'WebDriverError' || error.message !== '') throw error;
      await perform();
    }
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

export async function launchWebKit(programs, options, work) {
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
    for (const pid of driverPids) keepPid(pid, fs.realpathSync(programs.driver));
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
      // WebDriver's Refresh is a plain reload, and MiniBrowser takes no
      // Ctrl+Shift+R from it: no hard reload.
      capabilities: { emulateReducedMotion: false, reducedMotionAtLaunch: false,
                      consoleFromStart: false, requests: 'resource-timing',
                      reloadTypeAfterIsolation: false, hardReload: false },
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
          for (const pid of driverPids) forgetPid(pid);
          xvfb.child.kill();
        }
      },
    };
  } catch (error) {
    if (driver) await driver.quit().catch(() => {});
    await service.kill();
    for (const pid of driverPids) forgetPid(pid);
    xvfb.child.kill();
    error.message += `; WebKitWebDriver said: ${fs.readFileSync(log, 'utf8').slice(-2000)}`;
    throw error;
  }
}

// MiniBrowser's arguments for launchPlain(): its data in the profile, and
// a proxy on a closed port for all but loopback.
export function plainWebKit({ profile, url, env }) {
  for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) {
    env[name] = path.join(profile, name.toLowerCase());
    fs.mkdirSync(env[name]);
  }
  Object.assign(env, { http_proxy: 'http://127.0.0.1:1', https_proxy: 'http://127.0.0.1:1',
                       no_proxy: '127.0.0.1,localhost' });
  return ['--enable-write-console-messages-to-stdout=true', url];
}
