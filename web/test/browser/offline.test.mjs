// Offline and the service worker: a static host, one that never
// isolates, the page of one file, and the page installed as an app.
// The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { root, serve, stop } from '../../tools/browsers.mjs';
import {
  browser, consoleErrors, engine, giveFile, kPrompt, nativeRun, nothingForeign, oneThreadSaid,
  open, pressAtPause, randomNumbers, result, servers, sharedMemory, test, typeKeys,
  typeReadmeExample, waitForGreeting,
} from './setup.mjs';

// A teacher's copy on a USB stick or in an e-mail: the page of one file,
// opened from disk, runs the dialogue on one thread and asks nothing of
// any network; the site's own page, opened from disk, says what to do.
test('the page of one file runs from disk, exactly and with no request; the site from disk says what to do', async (t) => {
  await t.test('the page of one file', async () => {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', (address) => {
      if (!/^(data|blob):/.test(address)) requests.push(address);
    });
    page.on('consoleError', (text) => consoleErrors.push(text));
    const file = pathToFileURL(path.join(root, 'build-web/wyszukiwanie_binarne.html')).href;
    await page.goto(file + '?test');
    await waitForGreeting(page);
    assert.match(await page.textContent('#status'), /wersję programu na jeden rdzeń: program liczy na jednym rdzeniu procesora/);
    await typeReadmeExample(page);
    // The steps drawn from a file given to it, as on the site.
    await page.check('#steps');
    const input = '5 3 8 1 0 8\n';
    const steps = await giveFile(page, input);
    assert.equal(steps.out.split('\n').filter((l) => !l.startsWith('| ')).join('\n'),
                 nativeRun(input).out);
    assert.ok(await page.evaluate(() => wbPage.steps.includes('"e":"result"')));
    // Only the file itself, which some engines list as its own request.
    assert.deepEqual(requests.filter((address) => !address.startsWith(file)), []);
    assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => entry.name).filter((name) => !/^(data|blob):/.test(name))), []);
    await page.close();
  });
  // Beside the site on an isolating host, as the site's copy of it is: it
  // has only its one-thread build, so it must not take threads there.
  await t.test('the page of one file served cross-origin isolated', async () => {
    // Nor does it ask for the site's service worker, which its own policy
    // would refuse, with an error on the console.
    const page = await browser.newPage();
    page.on('consoleError', (text) => consoleErrors.push(text));
    await page.goto(servers.isolated.url + 'wyszukiwanie_binarne.html?test');
    await waitForGreeting(page);
    const input = Array.from({ length: 200 }, (_, i) => (i * 7919) % 1000 - 500 || 1)
      .join('\n') + '\n0\n3\n';
    const run = await giveFile(page, input);
    assert.equal(run.out, nativeRun(input).out);
    assert.equal(await page.evaluate(() => wbPage.workers), 0);
    await page.close();
  });
  await t.test("the site's index.html from disk", async () => {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.join(root, 'build-web/site/index.html')).href);
    await page.waitForFunction(() => !document.getElementById('from-disk').hidden);
    const said = await page.textContent('#from-disk');
    assert.match(said, /otwarta z dysku/);
    assert.match(said, /python3 -m http\.server/);
    assert.equal(await page.getAttribute('#from-disk a', 'href'), 'wyszukiwanie_binarne.html');
    await page.close();
  });
});

// Installed as an app: the manifest names the page, its icons are there
// in the sizes it says, and the browser finds nothing that stops it
// installing (Chromium's own check, where the engine has it).
test('the manifest and its icons make the page installable', async (t) => {
  const page = await open();
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const response = await fetch(link.href);
    const data = await response.json();
    const base = new URL(link.href);
    const icons = [];
    for (const icon of data.icons) {
      const got = await fetch(new URL(icon.src, base));
      const bytes = new Uint8Array(await got.arrayBuffer());
      // A PNG's width and height stand at bytes 16 to 23.
      const view = new DataView(bytes.buffer);
      icons.push({ ...icon, status: got.status, served: got.headers.get('Content-Type'),
                   width: icon.type === 'image/png' ? view.getUint32(16) : null,
                   height: icon.type === 'image/png' ? view.getUint32(20) : null });
    }
    return { data, icons, startUrl: new URL(data.start_url, base).href,
             scope: new URL(data.scope, base).href, page: location.href };
  });
  const { data, icons } = manifest;
  assert.equal(data.lang, 'pl');
  assert.ok(data.name && data.short_name.length <= 12, data.short_name);
  assert.equal(data.display, 'standalone');
  assert.equal(manifest.startUrl, manifest.scope);
  assert.ok(manifest.page.startsWith(manifest.scope));
  for (const icon of icons) {
    assert.equal(icon.status, 200, icon.src);
    assert.equal(icon.served.split(';')[0], icon.type, icon.src);
    if (icon.type === 'image/png') assert.equal(`${icon.width}x${icon.height}`, icon.sizes);
  }
  const sizes = icons.filter((icon) => icon.type === 'image/png').map((icon) => icon.sizes);
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512'), sizes.join());
  assert.ok(icons.some((icon) => icon.purpose === 'maskable'));
  // Chromium's own verdict, asked over its protocol; the other engines have
  // none to ask.
  if (engine === 'chromium') {
    const cdp = await page.page.context().newCDPSession(page.page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } else {
    t.diagnostic(`${engine}: no installability check to ask`);
  }
  await page.close();
});

// A copy of the built site for Python's server, its files as old as a
// build put there a year ago: Python sends no Cache-Control, so the
// browser's cache takes such files as fresh for weeks (a tenth of their
// age), as it would on a school's host.
function agedCopy(prefix) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  fs.cpSync(path.join(root, 'build-web/site'), copy, { recursive: true });
  const yearAgo = new Date(Date.now() - 365 * 24 * 3600 * 1000);
  for (const name of fs.readdirSync(copy, { recursive: true })) {
    fs.utimesSync(path.join(copy, name), yearAgo, yearAgo);
  }
  return copy;
}

const pythonServer = (copy, port = 0) => serve(
  'python3', ['-u', '-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', copy],
  { quiet: true });

// Each load of the tab noted before the page's scripts run: 'S' when the
// service worker served it, '-' when it came past it.
function noteLoads(copy) {
  const index = path.join(copy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<meta charset="utf-8">',
    '<meta charset="utf-8">\n<script>sessionStorage.setItem("loads", ' +
    '(sessionStorage.getItem("loads") || "") + ' +
    '(navigator.serviceWorker && navigator.serviceWorker.controller ? "S" : "-"));</script>'));
  spawnSync('node', [path.join(root, 'web/tools/stamp-service-worker.js'), copy]);
}

// A new build in the copy, different where a user sees it: the heading
// (index.html) and the status's words (cores.js, a module the page's
// module imports). Returns its version.
function newBuild(copy) {
  const change = (name, from, to) => {
    const file = path.join(copy, name);
    const text = fs.readFileSync(file, 'utf8');
    assert.ok(text.includes(from), `${name} has ${from}`);
    fs.writeFileSync(file, text.replaceAll(from, to));
  };
  change('index.html', '<h1>wyszukiwanie_binarne</h1>', '<h1>wyszukiwanie_binarne (nowa wersja)</h1>');
  change('cores.js', 'naraz.`', 'naraz (nowa wersja).`');
  change('cores.js', "rdzeniu procesora.'", "rdzeniu procesora (nowa wersja).'");
  change('cores.js', "z tym samym wynikiem.'", "z tym samym wynikiem (nowa wersja).'");
  fs.appendFileSync(path.join(copy, 'style.css'), '\n/* nowa wersja */\n');
  return spawnSync('node', [path.join(root, 'web/tools/stamp-service-worker.js'), copy],
                   { encoding: 'utf8' }).stdout.trim();
}

// Which build's index.html and which build's cores.js the page shows, once
// a run has set the status.
async function shownBuild(page) {
  const heading = await page.textContent('h1');
  const status = await page.textContent('#status');
  return { index: heading.includes('(nowa wersja)'), module: status.includes('(nowa wersja)') };
}

// A host that sends no headers of its own, as most free ones: Python's.
// The page's service worker isolates it after one reload and keeps its
// files; a new tab and a hard reload find it isolated again; with the
// server gone, the page runs from the cache as it ran online, on as many
// threads, and takes typed keys; a new build takes the old one's place
// whole, never mixed with the old one's files.
test('on a plain static host the page isolates itself, then works offline, and takes a new build', async (t) => {
  const copy = agedCopy('wb-static-');
  noteLoads(copy);
  const python = (port) => pythonServer(copy, port);
  servers.static = await python(0);
  const port = new URL(servers.static.url).port;
  let page;
  const reload = async () => {
    await page.reload();
    await waitForGreeting(page);
  };
  // Typed key by key, as a person types: the line shows as it is typed,
  // and the program answers it.
  const dialogue = async () => {
    await typeKeys(page, '5 3 8 0 8');
    await page.waitForFunction(() => wbPage.screen().includes('5 3 8 0 8'));
    await typeKeys(page, '\n');
    await pressAtPause(page);
    const run = await result(page);
    const expected = nativeRun('5 3 8 0 8\n');
    assert.equal(run.out, expected.out + kPrompt + '\n');
    assert.equal(run.err, expected.err);
    assert.equal(run.status, expected.status);
  };
  // Enough numbers for the sort to take a thread for each CPU the browser
  // reports, up to the program's most (threads-web.cc: each thread's stack
  // comes from the module's fixed memory). Returns the run's threads, 0
  // where the browser gives no shared memory and the page says so.
  const kMostThreads = 16;
  const input = randomNumbers(20000);
  const oneThread = `${browser.version} has no SharedArrayBuffer, isolated or not: the page runs on one thread`;
  const sortsOnEveryCpu = async () => {
    const run = await giveFile(page, input);
    assert.equal(run.out, nativeRun(input).out);
    if (!await sharedMemory(page)) {
      await oneThreadSaid(page, run);
    } else {
      const cpus = await page.evaluate(() => navigator.hardwareConcurrency);
      const most = Math.min(cpus, kMostThreads);
      assert.match(await page.textContent('#status'), most > 1
        ? new RegExp(`^Program sortuje na ${most} rdzeniach procesora`)
        : /^Program sortuje na jednym rdzeniu procesora/);
      assert.equal(run.workers, Math.min(cpus, kMostThreads));
    }
    return run.workers;
  };
  const notice = () => page.textContent('#offline');
  try {
    let online;
    await t.test('isolated after one reload, it sorts on every CPU the browser reports', async (t) => {
      page = await open('static', { greeting: false });
      // The first page reloads itself once its service worker is active.
      await page.waitForFunction(() => self.crossOriginIsolated && typeof wbPage === 'object' &&
                                       wbPage.out.startsWith('Program'));
      await t.test('its navigation timing says it was reloaded', {
        skip: !browser.capabilities.reloadTypeAfterIsolation &&
          `${browser.version} calls a reload into isolation a 'navigate'`,
      }, async () => {
        assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation')[0].type),
                     'reload');
      });
      assert.equal(await notice(), '');
      online = await sortsOnEveryCpu();
      if (online === 0) t.skip(oneThread);
    });
    // The service worker serves a new tab at once; Ctrl+Shift+R comes past
    // it, unisolated, and the page must not stay blank: it reloads into
    // isolation once more, or runs on one thread and says so.
    await t.test('a new tab is isolated at once, and after a hard reload it works as before', async (t) => {
      const first = page;
      page = await open('static', { greeting: false });
      try {
        const isolatedAndGreeting = () => self.crossOriginIsolated &&
          typeof wbPage === 'object' && wbPage.out.startsWith('Program');
        await page.waitForFunction(isolatedAndGreeting);
        assert.equal(await page.evaluate(() => sessionStorage.getItem('loads')), 'S');
        assert.equal(await sortsOnEveryCpu(), online);
        await t.test('Ctrl+Shift+R', {
          skip: !browser.capabilities.hardReload && `${browser.version}: its driver has no hard reload`,
        }, async () => {
          await page.hardReload();
          await waitForGreeting(page);
          const loads = await page.evaluate(() => sessionStorage.getItem('loads'));
          assert.match(loads, /^S-/, 'the hard reload came past the service worker');
          if (await page.evaluate(() => self.crossOriginIsolated)) {
            assert.equal(loads, 'S-S');
            assert.equal(await sortsOnEveryCpu(), online);
          } else {
            await oneThreadSaid(page, await giveFile(page, input));
          }
        });
      } finally {
        await page.close();
        page = first;
      }
    });
    // A typed run last, as a person leaves the page: its numbers are then
    // in the page's address, which the reload keeps.
    await t.test('with the server stopped, a reload takes typed keys and sorts on as many threads', async (t) => {
      await page.click('#again');
      await waitForGreeting(page);
      await dialogue();
      assert.equal(new URL(await page.url()).hash, '#kroki=0&liczby=5,3,8&szukana=8');
      await stop(servers.static);
      await reload();
      assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
      await page.waitForFunction(() => document.getElementById('offline').textContent !== '');
      assert.match(await notice(), /kopii zapisanej w przeglądarce/);
      await dialogue();
      assert.equal(await sortsOnEveryCpu(), online);
      if (online === 0) t.diagnostic(oneThread);
    });
    await t.test("the installed app's start address opens from the copy", async () => {
      const start = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const manifest = await (await fetch(link.href)).json();
        return new URL(manifest.start_url, link.href).href + '?test';
      });
      await page.goto(start);
      await waitForGreeting(page);
      await page.waitForFunction(() => document.getElementById('offline').textContent !== '');
      assert.match(await notice(), /kopii zapisanej w przeglądarce/);
    });
    // Which build's index.html and which build's module the page shows:
    // the heading, and the status's words after a run.
    const builds = async () => {
      await dialogue();
      return shownBuild(page);
    };
    await t.test("a new build's files replace the cached ones, all of them", async () => {
      assert.deepEqual(await builds(), { index: false, module: false });
      const version = newBuild(copy);
      servers.static = await python(port);
      await reload();
      assert.equal(await notice(), '');
      // Its files, or the old build's while the old service worker serves,
      // never some of each.
      const first = await builds();
      assert.equal(first.index, first.module, 'index.html and cores.js of one build');
      // The new service worker installs, takes over and drops the old cache.
      await page.evaluate(async (name) => {
        while ((await caches.keys()).join() !== name) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      }, 'wyszukiwanie_binarne-' + version);
      // Under it, every file of the new build, though the browser's cache
      // holds the old one's as fresh.
      await reload();
      assert.deepEqual(await builds(), { index: true, module: true });
      await stop(servers.static);
      await reload();
      await page.waitForFunction(() => document.getElementById('offline').textContent !== '');
      const style = await page.evaluate(async () => (await fetch('style.css')).text());
      assert.match(style, /nowa wersja/);
      assert.deepEqual(await builds(), { index: true, module: true });
    });
  } finally {
    await page?.close();
    await stop(servers.static);
    delete servers.static;
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

// One of the site's files missing on the host, as when an upload stopped
// short: the service worker must not install with the 404 kept for it.
// The page works online meanwhile, on one thread, and says so; once the
// file is there, the next visit installs the service worker whole, and
// offline the threaded program has every file it needs.
test('with a file missing on a plain static host, the page works unisolated until it is there', async (t) => {
  const copy = agedCopy('wb-missing-');
  const missing = path.join(copy, 'threads/wyszukiwanie_binarne.worker.js');
  const bytes = fs.readFileSync(missing);
  fs.rmSync(missing);
  servers.missing = await pythonServer(copy);
  const input = randomNumbers(20000);
  let page;
  try {
    page = await open('missing', { greeting: false });
    await waitForGreeting(page);
    assert.deepEqual(await page.evaluate(async () => ({
      isolated: self.crossOriginIsolated,
      installed: !!(await navigator.serviceWorker.getRegistration())?.active,
    })), { isolated: false, installed: false });
    const unisolated = await giveFile(page, input);
    assert.equal(unisolated.out, nativeRun(input).out);
    await oneThreadSaid(page, unisolated);

    await t.test('once the file is there, the service worker installs whole, and offline the threaded program has every file', async () => {
      fs.writeFileSync(missing, bytes);
      await page.reload();
      await page.waitForFunction(() => self.crossOriginIsolated && typeof wbPage === 'object' &&
                                       wbPage.out.startsWith('Program'));
      const online = await giveFile(page, input);
      assert.equal(online.out, nativeRun(input).out);
      if (!await sharedMemory(page)) await oneThreadSaid(page, online);
      else assert.ok(online.workers > 0, `${online.workers} threads`);

      await stop(servers.missing);
      await page.reload();
      await waitForGreeting(page);
      await page.waitForFunction(() => document.getElementById('offline').textContent !== '');
      const offline = await giveFile(page, input);
      assert.equal(offline.out, nativeRun(input).out);
      assert.equal(offline.status, 0);
      assert.equal(offline.workers, online.workers);
    });
  } finally {
    await page?.close();
    await stop(servers.missing);
    delete servers.missing;
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

// Without a service worker (refused by the browser, or on an address that
// is not a secure context, such as a school server's http://10.0.0.5/),
// only the browser's cache keeps the site's files, and it takes Python's as
// fresh: a reload after a new build must still give all of it.
test('without a service worker, a reload after a new build gives the whole new build', async () => {
  const copy = agedCopy('wb-cached-');
  servers.cached = await pythonServer(copy);
  let page;
  try {
    page = await open('cached', { serviceWorkers: false });
    const input = '5 3 8 0 8\n';
    const run = async () => {
      const done = await giveFile(page, input);
      assert.equal(done.out, nativeRun(input).out);
      return shownBuild(page);
    };
    assert.deepEqual(await run(), { index: false, module: false });
    newBuild(copy);
    await page.reload();
    await waitForGreeting(page);
    assert.deepEqual(await run(), { index: true, module: true });
  } finally {
    await page?.close();
    await stop(servers.cached);
    delete servers.cached;
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

// A host that never isolates the page: no headers from the server, and a
// service worker that adds none. The page reloads once for its service
// worker, is still not isolated, and runs on one thread rather than
// reload again.
test('on a host that never isolates it, the page reloads once, then runs on one thread', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-never-'));
  fs.cpSync(path.join(root, 'build-web/site'), copy, { recursive: true });
  fs.writeFileSync(path.join(copy, 'service-worker.js'),
                   "self.addEventListener('install', () => self.skipWaiting());\n" +
                   "self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));\n");
  // The tab counts the page's loads before any script of its own runs.
  const index = path.join(copy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<meta charset="utf-8">',
    '<meta charset="utf-8">\n<script>sessionStorage.setItem("loads", ' +
    'String(Number(sessionStorage.getItem("loads")) + 1));</script>'));
  servers.never = await serve('node', ['web/tools/serve.js', copy, '0', '--no-isolation']);
  try {
    const page = await open('never', { greeting: false });
    // A page that reloads on and on never greets: a third load ends the wait.
    await page.waitForFunction(() => Number(sessionStorage.getItem('loads')) > 2 ||
      (globalThis.wbPage !== undefined && wbPage.out.startsWith('Program')));
    assert.equal(await page.evaluate(() => Number(sessionStorage.getItem('loads'))), 2);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    assert.match(await page.textContent('#status'), /jednym rdzeniu procesora/);
    await page.close();
  } finally {
    await stop(servers.never);
    delete servers.never;
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

nothingForeign();
