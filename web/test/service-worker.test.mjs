// The site's service worker (service-worker.js) run in a context made here:
// its events, the caches and the network are stand-ins, the worker's own.
//   node --test web/test/service-worker.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';

const kSource = fs.readFileSync(new URL('../site/service-worker.js', import.meta.url), 'utf8')
  .replace(/^const kBuild = .*;$/m,
           "const kBuild = { version: 'v2', files: ['./', 'page.js', 'threads/w.wasm'] };");
const kOrigin = 'https://szkola.example';

class Cache {
  constructor() { this.entries = new Map(); }
  async put(key, response) { this.entries.set(new URL(key, `${kOrigin}/`).pathname, response); }
  match(url) { return this.entries.get(new URL(url).pathname)?.clone(); }
}

// A worker of its own, its network answering `serve(path)` with a body, a
// status, or nothing (offline); its claim as `claim` says.
function worker({ serve = () => 'body', claim = () => Promise.resolve(), oldCaches = [] } = {}) {
  const listeners = {};
  const stores = new Map(oldCaches.map((name) => [name, new Cache()]));
  const caches = {
    async open(name) {
      if (!stores.has(name)) stores.set(name, new Cache());
      return stores.get(name);
    },
    async keys() { return [...stores.keys()]; },
    async delete(name) { return stores.delete(name); },
    async match(request, { cacheName, ignoreSearch }) {
      assert.ok(ignoreSearch, 'the cached files answer addresses with a query too');
      return stores.get(cacheName)?.match(request.url ?? request);
    },
  };
  const fetch = async (request) => {
    const url = new URL(request.url ?? request, `${kOrigin}/`);
    const answer = serve(url.pathname);
    if (answer === null) throw new TypeError('NetworkError');
    const [body, status] = typeof answer === 'number' ? ['', answer] : [answer, 200];
    return new Response(body, { status, headers: { 'Content-Type': 'text/plain' } });
  };
  const self = {
    location: new URL(`${kOrigin}/`),
    addEventListener: (type, listener) => { listeners[type] = listener; },
    skipWaiting: async () => {},
    clients: { claim },
  };
  vm.runInNewContext(kSource, { self, caches, fetch, Headers, Response, URL, Error });
  // An event's handler, and the promise it gave to waitUntil or respondWith.
  const fire = (type, fields = {}) => {
    let given = null;
    const event = { ...fields, waitUntil: (p) => { given = p; }, respondWith: (p) => { given = p; } };
    listeners[type](event);
    return given;
  };
  return { fire, stores };
}

const request = (path) => ({ method: 'GET', url: `${kOrigin}${path}` });

test('the activation ends though the claim of open pages never settles', async () => {
  const { fire, stores } = worker({
    claim: () => new Promise(() => {}),
    oldCaches: ['wyszukiwanie_binarne-v1', 'someone-else'],
  });
  await fire('install');
  // Never settling would hold every request of the site until the browser
  // ended the worker: a test that hangs here has found that again.
  await fire('activate');
  assert.deepEqual([...stores.keys()].sort(), ['someone-else', 'wyszukiwanie_binarne-v2']);
});

test('the install fails rather than keep a file the server did not give', async () => {
  const cases = [
    ['a file missing', (path) => (path === '/threads/w.wasm' ? 404 : 'body')],
    ['a server error', (path) => (path === '/page.js' ? 500 : 'body')],
    ['the server gone', () => null],
  ];
  for (const [name, serve] of cases) {
    const { fire, stores } = worker({ serve });
    await assert.rejects(fire('install'), undefined, name);
    // Nothing kept of it: a later install must not find half a copy.
    assert.equal(stores.get('wyszukiwanie_binarne-v2')?.entries.size ?? 0, 0, name);
  }
  // Half a copy left by an earlier install of this version is made anew.
  const { fire, stores } = worker({ oldCaches: ['wyszukiwanie_binarne-v2'] });
  await stores.get('wyszukiwanie_binarne-v2').put('page.js', new Response('old'));
  await stores.get('wyszukiwanie_binarne-v2').put('gone.js', new Response('old'));
  await fire('install');
  const cache = stores.get('wyszukiwanie_binarne-v2');
  assert.deepEqual([...cache.entries.keys()].sort(), ['/', '/page.js', '/threads/w.wasm']);
  assert.equal(await cache.match(`${kOrigin}/page.js`).text(), 'body');
});

test('responses are isolated, from the server while it answers and from the cache without it', async () => {
  let online = true;
  const { fire } = worker({ serve: (path) => (online ? `server ${path}` : null) });
  await fire('install');
  await fire('activate');
  const cases = [
    // online, address, body, from the cache
    [true, '/page.js', 'server /page.js', false],
    [false, '/page.js', 'server /page.js', true],
    [false, '/?test#liczby=1,0', 'server /', true],
    [false, '/threads/w.wasm?v2', 'server /threads/w.wasm', true],
    [false, '/page.js?v=v2', 'server /page.js', true],
  ];
  for (const [isOnline, path, body, fromCache] of cases) {
    online = isOnline;
    const response = await fire('fetch', { request: request(path) });
    const name = `${path}, ${isOnline ? 'online' : 'offline'}`;
    assert.equal(await response.text(), body, name);
    assert.equal(response.headers.get('Cross-Origin-Embedder-Policy'), 'require-corp', name);
    assert.equal(response.headers.get('Cross-Origin-Opener-Policy'), 'same-origin', name);
    assert.equal(response.headers.get('Wb-From-Cache'), fromCache ? 'v2' : null, name);
  }
  online = false;
  await assert.rejects(fire('fetch', { request: request('/not-ours.js') }), /NetworkError/);
  // A page of the next build, its server gone for a moment: never this
  // build's file under its address.
  await assert.rejects(fire('fetch', { request: request('/page.js?v=v3') }), /NetworkError/);
  // Another origin's request, or one that is not a GET, is left to the browser.
  assert.equal(fire('fetch', { request: { method: 'GET', url: 'https://cdn.example/x.js' } }), null);
  assert.equal(fire('fetch', { request: { method: 'POST', url: `${kOrigin}/` } }), null);
});

// The stamp on a small site: every script and style sheet of the page, and
// every module it imports, asked for under the version, which changes with
// any file and stays when the site is stamped again unchanged.
test('the stamp puts the version into the page\'s every address and the service worker', () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-stamp-'));
  const write = (name, text) => {
    fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
    fs.writeFileSync(path.join(site, name), text);
  };
  const stamp = () => {
    const run = spawnSync('node', [new URL('../tools/stamp-service-worker.js', import.meta.url).pathname,
                                   site], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    return run.stdout.trim();
  };
  try {
    write('index.html', '<!DOCTYPE html>\n<head>\n<meta charset="utf-8">\n' +
          '<link rel="stylesheet" href="style.css">\n<link rel="manifest" href="m.webmanifest">\n' +
          '</head>\n<a href="http://localhost:8000/">x</a>\n<script src="vendor/x.js"></script>\n' +
          '<script type="module" src="page.js"></script>\n');
    write('service-worker.js', "const kBuild = { version: 'unbuilt', files: [] };\n");
    write('page.js', "import './steps/view.js';\n");
    write('steps/view.js', '');
    write('program-worker.js', '');
    write('threads/wyszukiwanie_binarne.js', '');
    write('vendor/x.js', '');
    write('style.css', '');
    write('m.webmanifest', '{}');
    const version = stamp();
    const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
    const map = JSON.parse(html.match(/<script type="importmap">(.*)<\/script>/)[1]);
    assert.deepEqual(map, { imports: { './page.js': `./page.js?v=${version}`,
                                       './steps/view.js': `./steps/view.js?v=${version}` } });
    for (const address of ['style.css', 'vendor/x.js', 'page.js']) {
      assert.ok(html.includes(`"${address}?v=${version}"`), address);
    }
    assert.ok(html.includes('href="m.webmanifest"') && html.includes('href="http://localhost:8000/"'));
    // The map before the first module script, as a browser takes it.
    assert.ok(html.indexOf('importmap') < html.indexOf('type="module"'));
    const worker = fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8');
    assert.ok(worker.includes(`"version":"${version}"`));
    assert.ok(worker.includes('"files":["./","index.html","m.webmanifest","page.js","program-worker.js"'));

    assert.equal(stamp(), version, 'stamped again, unchanged');
    assert.equal(fs.readFileSync(path.join(site, 'index.html'), 'utf8'), html);
    write('steps/view.js', '// nowa wersja\n');
    const next = stamp();
    assert.notEqual(next, version);
    const again = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
    assert.ok(again.includes(`"page.js?v=${next}"`) && !again.includes(version));
    assert.equal(again.match(/importmap/g).length, 1);
  } finally {
    fs.rmSync(site, { recursive: true, force: true });
  }
});
