// The page's threaded runs over and over, each checked against the native
// program: how many answer, hang or fail, in each engine, with a driver
// attached and without one. A tool, not a test: its bounds are its own
// limits, not verdicts.
//   node web/tools/stress.mjs [--engine ENGINE]... [--mode driven|plain|both]
//        [--full N] [--small M] [--cpus LIST] [--bound-full S] [--bound-small S]
//        [--restart K] [--display headless|xvfb] [--pref NAME=VALUE]...
//        [--native PROGRAM] [--seed S] [--keep FOLDER] [--site FOLDER]
// ENGINE: chromium, firefox or webkit, one after another (all three unless
// named; a comma list too). Each engine runs N full tables (999,999 random
// numbers, default 50) and M runs of 100,000 (default 200), the two sizes
// interleaved, one run a load of the page, in one browser with a fresh
// profile, which is started again after a hang (and every K runs with
// --restart):
//   driven  through web/tools/browsers.mjs's driver (Playwright, WebDriver
//           BiDi, WebKitWebDriver), the file given to the page's file input;
//   plain   the browser started as a plain process with no remote agent
//           (browsers.mjs's launchPlain), the page driving itself
//           (web/site/stress-hooks.js): it fetches its input from this
//           tool's server on 127.0.0.1, gives it to its own file input and
//           posts back what the run wrote.
// A run answers when its output and its standard error are the native
// program's (build/wyszukiwanie_binarne unless --native) byte for byte,
// with status 0; it hangs when it has not ended within the bound (300 s
// for a full table, 120 s for 100,000, from the load of its page on); it
// fails otherwise (wrong output, an abort, the program's error, a threaded
// build that gave way to the one-thread one). --cpus LIST runs the browser
// (and the servers) on those CPUs alone, as `taskset -c LIST` would, while
// the native program runs where this tool may; a caller may as well run
// the whole tool under taskset. --pref gives Firefox a preference in
// plain mode (a look at one: --pref dom.serviceWorkers.enabled=false).
// Each engine and mode ends with one summary line; what failed and hung is
// kept in the --keep folder (the browser's log too in plain mode).
// The site must be built (web/build.sh; another with --site) and the
// native program too.
import { execFileSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { engineNames, engines, launch, launchPlain, root, serve, stop } from './browsers.mjs';

const kGreeting = 'Podaj liczby do posortowania i wyszukania\n';
const kFull = 999999;
const kSmall = 100000;

function options(argv) {
  const o = { engines: [], mode: 'both', full: 50, small: 200, cpus: null, boundFull: 300,
              boundSmall: 120, restart: 0, display: 'headless', prefs: {},
              native: 'build/wyszukiwanie_binarne', seed: 1, keep: null, site: 'build-web/site' };
  for (let i = 0; i < argv.length; ++i) {
    const [name, inline] = argv[i].split(/=(.*)/s);
    const value = () => (inline !== undefined ? inline : argv[++i]);
    switch (name) {
      case '--engine': o.engines.push(...value().split(',')); break;
      case '--mode': o.mode = value(); break;
      case '--full': o.full = Number(value()); break;
      case '--small': o.small = Number(value()); break;
      case '--cpus': o.cpus = value(); break;
      case '--bound-full': o.boundFull = Number(value()); break;
      case '--bound-small': o.boundSmall = Number(value()); break;
      case '--restart': o.restart = Number(value()); break;
      case '--display': o.display = value(); break;
      case '--native': o.native = value(); break;
      case '--seed': o.seed = Number(value()); break;
      case '--keep': o.keep = value(); break;
      case '--site': o.site = value(); break;
      case '--pref': {
        const [pref, text] = value().split(/=(.*)/s);
        o.prefs[pref] = /^(true|false|-?\d+)$/.test(text) ? JSON.parse(text) : text;
        break;
      }
      default: throw new Error(`unknown option ${argv[i]} (see the top of web/tools/stress.mjs)`);
    }
  }
  if (o.engines.length === 0) o.engines = [...engines];
  for (const engine of o.engines) {
    if (!engines.includes(engine)) throw new Error(`unknown engine ${engine}`);
  }
  if (!['driven', 'plain', 'both'].includes(o.mode)) throw new Error(`unknown mode ${o.mode}`);
  if (!['headless', 'xvfb'].includes(o.display)) throw new Error(`unknown display ${o.display}`);
  return o;
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// `count` random numbers from all over the int32 range, the 0, and one of
// them to find; the same for the same seed.
function numbers(count, seed) {
  let state = (seed * 2654435761) >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state;
  };
  const values = new Array(count);
  for (let i = 0; i < count; ++i) values[i] = (next() | 0) || 1;
  return Buffer.from(values.join('\n') + '\n0\n' + values[next() % count] + '\n', 'latin1');
}

// The native program's answers, as hashes, kept between calls of the tool
// for the same program and input: a full table takes it seconds.
function nativeAnswers(program, jobs) {
  const programHash = sha256(fs.readFileSync(program)).slice(0, 16);
  const file = path.join(os.tmpdir(), `wb-stress-native-${programHash}.json`);
  let known = {};
  try {
    known = JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    // none yet
  }
  for (const job of jobs) {
    const key = `${job.count}:${job.seed}`;
    if (!known[key]) {
      const run = spawnSync(program, [], { input: numbers(job.count, job.seed), maxBuffer: 1 << 30 });
      if (run.status !== 0) throw new Error(`${program} ended with ${run.status} on seed ${job.seed}`);
      known[key] = { out: sha256(run.stdout), err: sha256(run.stderr) };
      fs.writeFileSync(file, JSON.stringify(known));
    }
    Object.assign(job, { expected: known[key] });
  }
}

// The full tables spread among the others, a run of 100,000 first.
function jobsFor(o) {
  const jobs = [];
  const total = o.full + o.small;
  let full = 0;
  for (let i = 0; i < total; ++i) {
    const fullDue = o.full > 0 && full < Math.floor((i + 1) * o.full / total);
    if (fullDue) jobs.push({ count: kFull, seed: o.seed * 1000003 + 500000 + full++ });
    else jobs.push({ count: kSmall, seed: o.seed * 1000003 + (i - full) });
  }
  return jobs.map((job, i) => ({ ...job, id: i + 1 }));
}

function cpuLine() {
  const cpu = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const field = (name) => (cpu.match(new RegExp(`^${name}\\s*: (.*)$`, 'm')) || [])[1];
  return `${field('vendor_id')} "${field('model name')}" family ${field('cpu family')} ` +
         `model ${field('model')}`;
}

// The CPUs this process's main thread, and so whatever it starts, may run on.
function allowedCpus() {
  const list = fs.readFileSync('/proc/self/status', 'utf8').match(/^Cpus_allowed_list:\s*(.*)$/m)[1];
  const count = list.split(',').reduce((n, part) => {
    const [a, b = a] = part.split('-').map(Number);
    return n + b - a + 1;
  }, 0);
  return { list, count };
}

function commit() {
  try {
    const head = execFileSync('git', ['-C', root, 'rev-parse', '--short', 'HEAD']).toString().trim();
    const dirty = execFileSync('git', ['-C', root, 'status', '--porcelain', '--', 'src', 'web',
                                       'cmake']).toString().trim();
    return dirty ? `${head} with changes` : head;
  } catch {
    return 'unknown commit';
  }
}

// The verdict on what a run's page said of it.
function verdict(job, run) {
  if (run.status === null) return `the program's error: ${run.statusLine}`;
  if (run.status !== 0) return `status ${run.status}: ${run.statusLine}`;
  if (run.out !== job.expected.out) {
    return `output differs from the native program's (${run.outLength} characters, ending ` +
           `${JSON.stringify(run.outEnd.slice(-80))})`;
  }
  if (run.err !== job.expected.err) return `standard error differs: ${JSON.stringify(run.err300)}`;
  if (run.isolated && run.sharedMemory && /nie uruchomił się/.test(run.statusLine)) {
    return `the threaded build gave way to the one-thread one: ${run.statusLine}`;
  }
  return null;
}

// This tool's own server for the page that drives itself: it hands out
// each run's input and takes its answer. Loopback only; the page is of
// another origin (the site's server), so each answer allows it by CORS,
// which its cross-origin isolation accepts.
function toolServer() {
  const state = { instance: 0, job: null, waiters: [], onResult: null, onEvent: null };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const [, instance, what, id] = url.pathname.split('/');
    // When the page asked what, among what it said.
    if (what !== 'event') state.onEvent?.({ kind: 'asked', text: `${request.method} ${what}` });
    const headers = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
    const json = (value) => response.writeHead(200, { ...headers, 'Content-Type': 'application/json' })
      .end(JSON.stringify(value));
    if (Number(instance.slice(1)) !== state.instance) {
      json({});  // a browser this tool has given up on
      return;
    }
    if (request.method === 'GET' && what === 'job') {
      state.loads = Number(url.searchParams.get('loads'));
      const give = () => json(state.job ? { id: state.job.id } : {});
      if (state.job && !state.job.given) {
        state.job.given = true;
        give();
      } else {
        state.waiters.push(give);
      }
    } else if (request.method === 'GET' && what === 'input' && state.job?.id === Number(id)) {
      response.writeHead(200, { ...headers, 'Content-Type': 'text/plain' }).end(state.job.input);
    } else if (request.method === 'POST') {
      const pieces = [];
      request.on('data', (piece) => pieces.push(piece));
      request.on('end', () => {
        json({});
        let body;
        try {
          body = JSON.parse(Buffer.concat(pieces).toString('utf8'));
        } catch {
          return;
        }
        if (what === 'result' && state.job?.id === Number(id)) state.onResult?.(body);
        else if (what === 'event') {
          state.onEvent?.(body);
          if (body.kind === 'fetch') state.onFetchFailed?.(body.text);
        }
      });
    } else {
      response.writeHead(404, headers).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      server,
      state,
      url: `http://127.0.0.1:${server.address().port}/`,
      // The next job, for the page that asks (or has asked) for it.
      offer(job) {
        state.job = job;
        job.given = false;
        const waiter = state.waiters.shift();
        if (waiter) {
          job.given = true;
          waiter();
        }
      },
    }));
  });
}

function withBound(promise, ms, what) {
  let timer;
  return Promise.race([promise, new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(Object.assign(new Error(what), { bound: true })), ms);
  })]).finally(() => clearTimeout(timer));
}

// One engine in one mode: its runs, one after another, and their tally.
async function stressEngine(engine, mode, o, jobs, site, tool, keep) {
  const cpus = allowedCpus();
  const tally = { [kFull]: { answered: 0, hung: 0, failed: 0, seconds: [] },
                  [kSmall]: { answered: 0, hung: 0, failed: 0, seconds: [] } };
  const seen = { threads: new Set(), workers: new Set(), cpus: new Set(), version: '' };
  const loadBefore = os.loadavg();
  let browser = null;
  let page = null;
  let loads = 0;      // of the page, in this browser
  let sinceStart = 0;
  const events = [];
  const runStart = { at: Date.now() };
  tool.state.onEvent = (event) => events.push({ ...event, tool: (Date.now() - runStart.at) / 1000 });

  async function close() {
    const which = browser;
    browser = null;
    page = null;
    if (which) await withBound(which.close(), 60000, `${engine}: the browser did not close`);
  }

  async function start(job) {
    loads = 0;
    sinceStart = 0;
    tool.state.instance += 1;
    tool.state.loads = 0;
    tool.state.waiters = [];
    const address = `${site.url}?test&stress=${encodeURIComponent(`${tool.url}b${tool.state.instance}/`)}`;
    if (mode === 'plain') {
      tool.offer(job);
      browser = await launchPlain(engine, address, { cpus: cpus.count, display: o.display,
                                                     prefs: o.prefs });
    } else {
      browser = await launch(engine, { cpus: cpus.count, viewport: { width: 1280, height: 720 } });
      page = await browser.newPage();
      page.on('consoleError', (text) => events.push({ kind: 'console', text, loads }));
    }
    seen.version ||= browser.version;
  }

  // Plain: the page asks for the job, runs it and posts its answer.
  async function plainRun(job, bound) {
    const answer = new Promise((resolve) => {
      tool.state.onResult = resolve;
      // The page could not fetch its input (or ask for it): it loads again.
      tool.state.onFetchFailed = (text) => resolve({ fetchFailed: text });
    });
    if (browser) tool.offer(job);
    else await start(job);
    const ended = browser.exited.then((code) => ({ ended: code }));
    const run = await withBound(Promise.race([answer, ended]), bound, 'no end');
    if ('ended' in run) throw new Error(`the browser ended (${run.ended})`);
    if (run.fetchFailed) throw new Error(`the page's fetch of ${run.fetchFailed}`);
    return run;
  }

  async function drivenRun(job, bound, file) {
    if (!browser) await start(job);
    const end = Date.now() + bound;
    const left = () => Math.max(1, end - Date.now());
    try {
      await withBound(page.goto(`${site.url}?test`), left(), 'no end');
      loads += 1;
      await page.waitForFunction((g) => globalThis.wbPage && wbPage.out.endsWith(g), kGreeting,
                                 { timeout: left() });
      const runs = await page.evaluate(() => wbPage.runs);
      const dropped = Date.now();
      await page.setInputFiles('#file', file);
      await page.waitForFunction((n) => wbPage.runs > n && !wbPage.running, runs,
                                 { timeout: left() });
      const seconds = (Date.now() - dropped) / 1000;
      await page.waitForFunction(() => wbPage.drawn(), undefined, { timeout: left() });
      const run = await withBound(page.evaluate(async () => {
        const hooks = await import(new URL('stress-hooks.js', location.href).href);
        return hooks.summary(wbPage);
      }), left(), 'no end');
      return { ...run, seconds, loads };
    } catch (error) {
      if (error.bound || /not true after/.test(error.message)) throw Object.assign(error, { bound: true });
      throw error;
    }
  }

  // What the page shows of a run that did not end, where a driver can ask.
  async function hungState() {
    if (!page) return null;
    try {
      return await withBound(page.evaluate(() => ({
        outLength: globalThis.wbPage?.out.length, outEnd: globalThis.wbPage?.out.slice(-200),
        progress: globalThis.wbPage?.progress.slice(-1)[0],
        statusLine: document.getElementById('status').textContent })), 10000, 'no answer');
    } catch (error) {
      return { unanswered: error.message };
    }
  }

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-stress-'));
  const file = path.join(work, 'liczby.txt');
  try {
    for (const job of jobs) {
      if (o.restart && sinceStart >= o.restart) await close();
      const bound = 1000 * (job.count === kFull ? o.boundFull : o.boundSmall);
      job.input = numbers(job.count, job.seed);
      if (mode === 'driven') fs.writeFileSync(file, job.input);
      events.length = 0;
      const startedAt = Date.now();
      runStart.at = startedAt;
      let outcome;
      let reason = null;
      let run = null;
      try {
        run = await (mode === 'plain' ? plainRun(job, bound) : drivenRun(job, bound, file));
        reason = verdict(job, run);
        outcome = reason ? 'failed' : 'answered';
        loads = run.loads;
        seen.threads.add(run.threads);
        seen.workers.add(run.workers);
        seen.cpus.add(run.cpus);
        if (engine === 'webkit' && mode === 'plain') seen.version = `${browser.version} (${run.userAgent})`;
      } catch (error) {
        if (mode === 'plain') loads = tool.state.loads;
        outcome = error.bound ? 'hung' : 'failed';
        reason = error.bound ? `no end within ${bound / 1000} s` : error.message.split('\n')[0];
        if (error.bound) run = await hungState();
      }
      sinceStart += 1;
      const kind = tally[job.count];
      kind[outcome] += 1;
      if (outcome === 'answered') kind.seconds.push(run.seconds);
      const said = events.filter((e) => e.kind !== 'asked' &&
                                        (e.kind !== 'console.log' || !/^Thread \d+:/.test(e.text)));
      console.log(`${engine} ${mode} run ${job.id}/${jobs.length} (${job.count.toLocaleString('en')}` +
                  ` numbers, seed ${job.seed}, load ${loads || '?'} of its profile): ${outcome}` +
                  (outcome === 'answered' ? ` in ${run.seconds.toFixed(1)} s, ${run.threads} ` +
                                            `threads said, ${run.workers} workers` : `: ${reason}`) +
                  (said.length && outcome !== 'answered'
                    ? `; the page said: ${said.map((e) => `[${e.kind}] ${e.text}`).join(' | ').slice(0, 600)}`
                    : ''));
      if (outcome !== 'answered') {
        const name = path.join(keep, `${engine}-${mode}-run${job.id}-${outcome}`);
        fs.writeFileSync(`${name}.json`, JSON.stringify({ job: { ...job, input: undefined },
                                                          reason, run, events,
                                                          seconds: (Date.now() - startedAt) / 1000 },
                                                        null, 1));
        if (browser?.log) fs.copyFileSync(browser.log, `${name}.log`);
      }
      // A browser that hung or ended is started again, with a fresh
      // profile, for the next run.
      if (outcome === 'hung' || /^the browser ended/.test(reason)) await close();
      delete job.input;
    }
  } finally {
    await close().catch((error) => console.log(`# ${error.message}`));
    fs.rmSync(work, { recursive: true, force: true });
  }
  const median = (list) => {
    if (list.length === 0) return '-';
    const sorted = [...list].sort((a, b) => a - b);
    return `${sorted[sorted.length >> 1].toFixed(1)} s`;
  };
  const part = (count) => {
    const t = tally[count];
    return `${count.toLocaleString('en')}: ${t.answered} answered, ${t.hung} hung, ` +
           `${t.failed} failed (median answer ${median(t.seconds)})`;
  };
  const list = (set) => [...set].filter((v) => v !== undefined).join('/') || '?';
  const loadAfter = os.loadavg();
  console.log(`SUMMARY ${engineNames[engine]} ${mode === 'plain' ? 'plain, no remote agent' :
                                                   'driven'}: ${seen.version || '?'}; ` +
              `${cpus.count} CPUs (${cpus.list}) of ${os.cpus().length}, ${cpuLine()}; ` +
              `the page said ${list(seen.threads)} threads, navigator.hardwareConcurrency ` +
              `${list(seen.cpus)}, ${list(seen.workers)} workers started; ` +
              `${part(kFull)}; ${part(kSmall)}; load ${loadBefore.map((l) => l.toFixed(1)).join(' ')} -> ` +
              `${loadAfter.map((l) => l.toFixed(1)).join(' ')}; ${commit()}`);
}

(async () => {
  const o = options(process.argv.slice(2));
  const native = path.resolve(o.native);
  const siteFolder = path.resolve(o.site);
  if (!fs.existsSync(path.join(siteFolder, 'index.html'))) {
    throw new Error(`${o.site} is not built: run web/build.sh first`);
  }
  const jobs = jobsFor(o);
  console.log(`# ${jobs.length} runs an engine and mode: the native program's answers first`);
  nativeAnswers(native, jobs);
  if (o.cpus) {
    // This thread's CPUs are what the programs it starts from now on get.
    execFileSync('taskset', ['-p', '-c', o.cpus, String(process.pid)], { stdio: 'ignore' });
  }
  const keep = o.keep ? path.resolve(o.keep) : fs.mkdtempSync(path.join(os.tmpdir(), 'wb-stress-kept-'));
  fs.mkdirSync(keep, { recursive: true });
  console.log(`# what fails or hangs is kept in ${keep}`);
  // Served as web/serve.sh serves it, cross-origin isolated.
  const site = await serve('node', [path.join(root, 'web/tools/serve.js'), siteFolder, '0'],
                           { quiet: true });
  const tool = await toolServer();
  try {
    for (const engine of o.engines) {
      for (const mode of o.mode === 'both' ? ['driven', 'plain'] : [o.mode]) {
        await stressEngine(engine, mode, o, jobs.map((job) => ({ ...job })), site, tool, keep);
      }
    }
  } finally {
    tool.server.closeAllConnections?.();
    tool.server.close();
    await stop(site);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
