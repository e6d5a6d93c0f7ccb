// The page's one reload into isolation (offline.js), load after load of one
// tab, on hosts and browsers made here: the service worker, the storage and
// the reload are stand-ins, the logic is the page's own.
//   node --test web/test/offline.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keepOffline } from '../site/offline.js';

// A page's load: whether it came isolated, and what becomes of the service
// worker it registers ('activates', 'redundant' when it cannot install,
// 'stale' when it activates but its state stays 'installing' for the page,
// 'refused' by the browser, 'none' where there are no service workers).
// Resolves with 'reloaded' or 'started'.
function load(tab, { isolated, worker }) {
  let reloaded;
  const reloading = new Promise((resolve) => { reloaded = resolve; });
  let active;
  const ready = new Promise((resolve) => { active = resolve; });
  const installing = {
    state: 'installing',
    addEventListener(type, listener) {
      queueMicrotask(() => {
        if (worker === 'stale') {
          active();
          return;
        }
        this.state = worker === 'activates' ? 'activated' : 'redundant';
        if (worker === 'activates') active();
        listener();
      });
    },
  };
  const serviceWorker = {
    controller: null,
    ready,
    register: () => (worker === 'refused'
      ? Promise.reject(new Error('refused'))
      : Promise.resolve({ installing, waiting: null, active: null })),
  };
  const globals = {
    self: { value: { crossOriginIsolated: isolated } },
    navigator: { value: worker === 'none' ? {} : { serviceWorker } },
    location: { value: { protocol: 'http:', reload: () => reloaded('reloaded') } },
    sessionStorage: {
      get() {
        if (!tab.storage) throw new Error('SecurityError: storage refused');
        return tab.storage;
      },
    },
  };
  for (const [name, how] of Object.entries(globals)) {
    Object.defineProperty(globalThis, name, { configurable: true, ...how });
  }
  return Promise.race([keepOffline({ textContent: '' }).then(() => 'started'), reloading]);
}

class Storage {
  constructor() { this.items = new Map(); }
  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; }
  setItem(key, value) { this.items.set(key, String(value)); }
  removeItem(key) { this.items.delete(key); }
}

test('the page reloads into isolation at most once a tab, and only where it can be isolated', async (t) => {
  const plain = { isolated: false, worker: 'activates' };
  const isolated = { isolated: true, worker: 'activates' };
  const cases = [
    // name, whether the tab keeps storage, its loads, what each did
    ['a host that never isolates: one reload, then it starts, however often loaded',
     true, [plain, plain, plain], ['reloaded', 'started', 'started']],
    ['isolated after its reload; later not isolated in the same tab, once more',
     true, [plain, isolated, plain, plain], ['reloaded', 'started', 'reloaded', 'started']],
    ['storage refused: no reload, which it could not count', false, [plain, plain],
     ['started', 'started']],
    ['a service worker that cannot install: no reload', true,
     [{ isolated: false, worker: 'redundant' }], ['started']],
    ["active though its state says 'installing': one reload, not a blank page for good", true,
     [{ isolated: false, worker: 'stale' }, isolated], ['reloaded', 'started']],
    ['service workers refused', true, [{ isolated: false, worker: 'refused' }], ['started']],
    ['no service workers', true, [{ isolated: false, worker: 'none' }], ['started']],
  ];
  for (const [name, keeps, loads, expected] of cases) {
    await t.test(name, async () => {
      const tab = { storage: keeps ? new Storage() : null };
      const did = [];
      for (const host of loads) did.push(await load(tab, host));
      assert.deepEqual(did, expected);
    });
  }
});
