// Firefox, through Puppeteer over WebDriver BiDi.
import fs from 'node:fs';
import path from 'node:path';
import { Page, splitKey } from './page.mjs';

const kPuppeteerKeys = { Space: ' ' };

class FirefoxPage extends Page {
  constructor(browser, page) {
    super(browser);
    this.page = page;
    page.on('console', (m) => {
      if (m.type() === 'error') this.emit('consoleError', m.text());
      else if (m.type() === 'warn') this.emit('consoleError', `warning: ${m.text()}`);
    });
    page.on('pageerror', (e) => this.emit('consoleError', e.message || String(e)));
    page.on('request', (r) => this.emit('request', r.url()));
  }

  async goto(url) { await this.page.goto(url); }
  async reload() { await this.page.reload(); }
  // Ctrl+Shift+R: past the browser's cache and the page's service worker.
  // Its WebDriver BiDi takes no ignoreCache yet; Firefox's own
  // location.reload(true) is the same forced reload.
  async hardReload() {
    await Promise.all([
      this.page.waitForNavigation(),
      this.page.evaluate(() => { setTimeout(() => location.reload(true)); }),
    ]);
  }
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

  // Printed through WebDriver BiDi's browsingContext.print.
  async pdf(paper) {
    return Buffer.from(await this.page.pdf({ format: paper.toLowerCase(), printBackground: true }));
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

export async function launchFirefox(programs, options, work) {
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
                    consoleFromStart: true, requests: 'driver', reloadTypeAfterIsolation: true,
                    printToPdf: true, hardReload: true },
    newPage: async (b) => new FirefoxPage(b, await browser.newPage()),
    close: () => browser.close(),
  };
}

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

// Firefox's arguments for launchPlain(), its prefs in the profile's user.js.
export function plainFirefox({ profile, url, display, cpus, prefs, env }) {
  fs.writeFileSync(path.join(profile, 'user.js'), Object.entries({
    ...kFirefoxPlainPrefs, ...(cpus ? { 'dom.maxHardwareConcurrency': cpus } : {}), ...prefs,
  }).map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
    .join(''));
  env.MOZ_CRASHREPORTER_DISABLE = '1';
  return [...(display === 'xvfb' ? [] : ['--headless']), '--no-remote', '--new-instance',
          '--profile', profile, url];
}
