// The site's service worker (service-worker.js) run in a context made here:
// its events, the caches and the network are stand-ins, the worker's own.
//   node --test web/test/service-worker.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';

const kSource = fs.readFileSync(new URL('../site/service-worker.js', import.meta.url), 'utf8')
  .replace(/^const kBuild = .*;$/m,
           "const kBuild = { version: 'v2', files: ['./', 'page.js', 'threads/w.wasm'] };");
const kOrigin = 'https://szkola.example';

class Cache {
  constructor() { this.entries = new Map(); }
  async put(key, response) { this.entries.set(new URL(key, `${kOrigin}/`).pathname, response); }
  match(url) { return this.entries.get(new URL(url).pathname); }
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
    const { fire } = worker({ serve });
    await assert.rejects(fire('install'), undefined, name);
  }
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
  // Another origin's request, or one that is not a GET, is left to the browser.
  assert.equal(fire('fetch', { request: { method: 'GET', url: 'https://cdn.example/x.js' } }), null);
  assert.equal(fire('fetch', { request: { method: 'POST', url: `${kOrigin}/` } }), null);
});
