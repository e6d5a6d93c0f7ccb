// Chromium, through Playwright.
import path from 'node:path';
import { Page } from './page.mjs';

class ChromiumPage extends Page {
  constructor(browser, page) {
    super(browser);
    this.page = page;
    page.on('console', (m) => {
      if (m.type() === 'error') this.emit('consoleError', m.text());
      else if (m.type() === 'warning') this.emit('consoleError', `warning: ${m.text()}`);
    });
    page.on('pageerror', (e) => this.emit('consoleError', e.message));
    page.on('request', (r) => this.emit('request', r.url()));
  }

  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  // Ctrl+Shift+R: past the browser's cache and the page's service worker.
  async hardReload() {
    const cdp = await this.page.context().newCDPSession(this.page);
    try {
      await Promise.all([this.page.waitForEvent('load'), cdp.send('Page.reload', { ignoreCache: true })]);
    } finally {
      await cdp.detach().catch(() => {});
    }
  }
  async url() { return this.page.url(); }
  evaluateExpression(text) { return this.page.evaluate(text); }
  press(key) { return this.page.keyboard.press(key); }
  clickNth(selector, index) { return this.page.locator(selector).nth(index).click(); }
  setInputFiles(selector, files) { return this.page.setInputFiles(selector, files); }
  screenshot(file) { return this.page.screenshot({ path: file }); }
  // The page printed as its print style sheet has it, on 'A4' or 'Letter'.
  pdf(paper) { return this.page.pdf({ format: paper, printBackground: true }); }
  emulateReducedMotion(on) { return this.page.emulateMedia({ reducedMotion: on ? 'reduce' : null }); }
  close() { return this.page.close(); }
}

export async function launchChromium(programs, options, work) {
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
                    consoleFromStart: true, requests: 'driver', reloadTypeAfterIsolation: true,
                    printToPdf: true, hardReload: true },
    newPage: async (browser) => new ChromiumPage(browser, await context.newPage()),
    close: () => context.close(),
  };
}

// Chromium's arguments for launchPlain().
export function plainChromium({ profile, url, display }) {
  return [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
          ...(display === 'xvfb' ? [] : ['--headless']),
          '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
          '--disable-background-networking', '--disable-component-update',
          '--disable-sync', '--disable-breakpad', '--proxy-server=http://127.0.0.1:1',
          '--enable-logging=stderr', `--user-data-dir=${profile}`, url];
}
