// The site's service worker. It gives every response of the site the
// headers that make the page cross-origin isolated, which the program's
// threads need and which a plain static host does not send, and it keeps
// the build's files, so that the page works with the server gone.
// Online, files come from the server; without it, from the cache.
'use strict';

// web/build.sh writes the build's version and its files here: a new build
// is a new service worker, with a cache of its own.
const kBuild = { version: 'unbuilt', files: [] };
const kPrefix = 'wyszukiwanie_binarne-';
const kCache = kPrefix + kBuild.version;
// On a response served from the cache, for offline.js to see.
const kFromCache = 'Wb-From-Cache';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // The build's own files, asked of the server under an address of this
    // version's: no cache on the way can answer with another build's.
    // All of them before any goes into the cache, and into a cache made
    // anew: an install that failed (a file missing on the host) leaves
    // none behind that a later one would take as whole.
    const responses = await Promise.all(kBuild.files.map(async (file) => {
      const response = await fetch(`${file}?${kBuild.version}`, { cache: 'no-store' });
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      return [file, response];
    }));
    await caches.delete(kCache);
    const cache = await caches.open(kCache);
    await Promise.all(responses.map(([file, response]) => cache.put(file, response)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    // Pages open already come under this worker, but its activation does
    // not wait for them: in Firefox the claim can wait for good on a page
    // whose program's threads are blocked in Atomics.wait, and until the
    // activation ends every request of the site is held.
    self.clients.claim().catch(() => {});
  })());
});

function isolated(response, fromCache) {
  // A redirect a navigation must follow itself is passed on as it is.
  if (response.type === 'opaqueredirect' || response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  if (fromCache) headers.set(kFromCache, kBuild.version);
  return new Response(response.body, { status: response.status,
                                       statusText: response.statusText, headers });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      // Asked of the server each time (a 304 costs little), so that a new
      // build is never mixed with files the browser's HTTP cache keeps.
      return isolated(await fetch(request, { cache: 'no-cache' }), false);
    } catch (error) {
      // A page of another build asks for its files under its version
      // (?v=...; stamp-service-worker.js): this build's would mix with it.
      const version = new URL(request.url).searchParams.get('v');
      if (version !== null && version !== kBuild.version) throw error;
      // The address may carry a query (?test): the files are the same.
      const cached = await caches.match(request, { cacheName: kCache, ignoreSearch: true });
      if (!cached) throw error;
      return isolated(cached, true);
    }
  })());
});
