// web/tools/stress.mjs's runs, read the same way whether a driver is
// attached or not (summary()), and, with none attached, driven by the page
// itself (drive()): a browser under WebDriver, Marionette or DevTools
// starts its workers otherwise than a user's does. Loaded by test-hooks.js
// only when the address asks for it (?test&stress=ADDRESS).
const kGreeting = 'Podaj liczby do posortowania i wyszukania\n';

// A state polled, not a time waited.
async function until(predicate) {
  while (!predicate()) await new Promise((resolve) => setTimeout(resolve, 50));
}

function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

async function sha256(text) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytesOf(text)));
  return [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// What the run wrote, as hashes (a full table's output is 24 MB) and what
// the page said of it. Standard error without its progress lines, which a
// console shows only on a terminal.
export async function summary(page) {
  const status = document.getElementById('status').textContent;
  const threads = status.match(/^Program sortuje na (?:(\d+) rdzeniach|jednym rdzeniu)/);
  return {
    status: page.status,
    workers: page.workers,
    out: await sha256(page.out),
    // Each progress line is erased by the next, or by the erase that a
    // message may follow on its line.
    err: await sha256(page.err.replace(/\r[^\r\n]*(?=\r|$)/g, '').replace(/\r\x1b\[K/g, '')),
    outLength: page.out.length,
    // The end of the output, which says where a wrong one went wrong.
    outEnd: page.out.slice(-300),
    err300: page.err.slice(-300),
    statusLine: status,
    // The threads the page said it sorts on; one where it said it runs on one.
    threads: threads ? Number(threads[1] ?? 1) : (page.threads ? null : 1),
    cpus: navigator.hardwareConcurrency,
    isolated: self.crossOriginIsolated,
    sharedMemory: typeof SharedArrayBuffer === 'function',
    userAgent: navigator.userAgent,
  };
}

function describe(value) {
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  if (value instanceof Event) {
    return `${Object.prototype.toString.call(value)} type ${value.type} on ` +
           `${Object.prototype.toString.call(value.target)}`;
  }
  return String(value);
}

// The runs the tool's server at `address` (this machine's loopback, and
// nothing else) hands out: one a load of the page, the page loading itself
// again for the next.
export async function drive(page, address) {
  const server = new URL(address);
  if (server.protocol !== 'http:' || server.hostname !== '127.0.0.1') return;
  const at = (name) => new URL(name, server);
  // A text body: a simple request, with no preflight.
  const tell = (name, body) => fetch(at(name), { method: 'POST', body: JSON.stringify(body) });
  let loads = 1;
  try {
    loads = Number(sessionStorage.getItem('wb-stress-loads') || 0) + 1;
    sessionStorage.setItem('wb-stress-loads', String(loads));
  } catch {
    // storage refused: every load counts as the first
  }
  // What goes wrong is told at once: a run that then hangs still says it.
  const said = (kind, text) => tell('event', { kind, text, loads, at: performance.now() }).catch(() => {});
  addEventListener('error', (event) => said('error', `${event.message} (${event.filename}:` +
                                                      `${event.lineno}) ${describe(event.error)}`));
  addEventListener('unhandledrejection', (event) => said('rejection', describe(event.reason)));
  // The page's console.log carries the program's runtime messages too
  // (program-worker.js's log): a pthread's failure among them.
  for (const name of ['error', 'warn', 'log']) {
    const plain = console[name].bind(console);
    console[name] = (...args) => {
      said(`console.${name}`, args.map(describe).join(' '));
      plain(...args);
    };
  }
  new MutationObserver(() => {
    const text = document.getElementById('status').textContent;
    if (text.startsWith('Błąd')) said('status', text);
  }).observe(document.getElementById('status'), { childList: true, characterData: true,
                                                    subtree: true });

  // A fetch that fails says which it was, and the page goes on with a
  // load of its own: the tool counts the run as failed.
  const get = (name) => fetch(at(name)).catch(async (error) => {
    await said('fetch', `${name}: ${describe(error)}`);
    location.reload();
    throw error;
  });
  await until(() => page.out.endsWith(kGreeting));
  const job = await (await get(`job?loads=${loads}`)).json();
  if (!job.id) return;
  const bytes = await (await get(`input/${job.id}`)).arrayBuffer();
  const runs = page.runs;
  const files = new DataTransfer();
  files.items.add(new File([bytes], 'liczby.txt', { type: 'text/plain' }));
  const input = document.getElementById('file');
  input.files = files.files;
  const dropped = performance.now();
  input.dispatchEvent(new Event('change'));
  await until(() => page.runs > runs && !page.running);
  const seconds = (performance.now() - dropped) / 1000;
  await until(() => page.drawn());
  await tell(`result/${job.id}`, { ...await summary(page), seconds, loads });
  location.reload();
}
