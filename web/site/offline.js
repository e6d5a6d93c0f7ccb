// The page on any static host, and offline: service-worker.js adds the
// headers that cross-origin isolation needs and keeps the site's files.
// The page it did not serve yet (the first visit) is reloaded once, then
// isolated; where there are no service workers (an old browser, or an
// address that is not a secure context) the page runs on one thread.

const kReloaded = 'wyszukiwanie_binarne.reloaded';

// Resolves when the page may start; never when it is about to reload.
// `notice` gets a line when the page's files came from the cache. Whatever
// fails here, the page runs as it would without a service worker.
export async function keepOffline(notice) {
  try {
    await register(notice);
  } catch {
    // as without one
  }
}

async function register(notice) {
  // A service worker serves only pages of http and https: not one opened
  // from disk.
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const registering = navigator.serviceWorker.register(
    new URL('service-worker.js', import.meta.url));
  if (self.crossOriginIsolated) {
    forget();
    registering.then(() => tellIfCached(notice), () => {});
    return;
  }
  let registration;
  try {
    registration = await registering;
  } catch {
    return;  // refused (by the browser's settings, say): one thread
  }
  // Reloaded once already and still not isolated: no loop of reloads.
  if (!registration || remembered() || !(await activated(registration))) return;
  if (!remember()) return;
  location.reload();
  await new Promise(() => {});
}

// Storage can be refused; then the page never reloads.
function remembered() {
  try {
    return sessionStorage.getItem(kReloaded) !== null;
  } catch {
    return true;
  }
}

function remember() {
  try {
    sessionStorage.setItem(kReloaded, '1');
    return true;
  } catch {
    return false;
  }
}

// Isolated: a later visit in this tab that is not may reload once again.
function forget() {
  try {
    sessionStorage.removeItem(kReloaded);
  } catch {
    // nothing to forget
  }
}

// Whether the registration's worker becomes the active one (it fails when
// a file of the site cannot be fetched, for one).
function activated(registration) {
  const worker = registration.active || registration.waiting || registration.installing;
  if (!worker) return Promise.resolve(false);
  if (worker.state === 'activated') return Promise.resolve(true);
  return new Promise((resolve) => {
    worker.addEventListener('statechange', () => {
      if (worker.state === 'activated') resolve(true);
      else if (worker.state === 'redundant') resolve(false);
    });
    // The worker's state can stay as it was though it is active (WebKitGTK,
    // after an install that failed on an earlier visit): the page would
    // wait for good, blank. Ready says it is active all the same.
    navigator.serviceWorker.ready.then(() => resolve(true), () => {});
  });
}

// The service worker marks what it answers from its cache; a fetch of the
// page's own index says whether the server answers now.
async function tellIfCached(notice) {
  if (!navigator.serviceWorker.controller) return;
  try {
    const response = await fetch(new URL('index.html', import.meta.url), { cache: 'no-store' });
    if (response.headers.has('Wb-From-Cache')) {
      notice.textContent = 'Brak połączenia z serwerem: strona działa z kopii ' +
        'zapisanej w przeglądarce.';
    }
  } catch {
    // neither the server nor the cache: nothing to say
  }
}
