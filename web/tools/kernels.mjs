// The WebAssembly kernels against WebAssembly's 128-bit min/max ceiling, in
// a browser and under Node, one thread. A benchmark, not a test:
//   node web/tools/kernels.mjs [--engine ENGINE] [COUNT [ROUNDS [KERNEL...]]]
// (default Chromium, 262,144 values, 3 rounds, the kernels the race would
// try and `portable`; ENGINE chromium, firefox or webkit,
// web/tools/browsers.mjs). Needs the one-thread web build
// (web/build.sh), to which it adds bench/sweeps.cc's program.
// Each round measures the ceiling in the engine, then every kernel's
// quickest of 40 sweeps of its full width (bench/sweeps.cc), and gives each
// kernel's share of that ceiling; a line of medians follows. Both sides are
// timed in pieces of about the same length, the quickest taken: this
// machine's host takes time from its CPUs, which a piece that ran whole
// never saw. The sweep's length is why the default count is large: the
// page's clock ticks in 5 us.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { engineNames, engineOption, launch, root } from './browsers.mjs';
import ceilingProbe from './ceiling.js';

const { ceilingInPage, ceilingInNode } = ceilingProbe;
const { engine, args } = engineOption(process.argv.slice(2));
const build = path.join(root, 'build-web/single');
const count = Number(args[0] || 262144);
const rounds = Number(args[1] || 3);
const names = args.slice(2);

const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];

function processor() {
  const info = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const field = (name) => (info.match(new RegExp(`^${name}\\s*: (.*)$`, 'm')) || [])[1];
  return `${field('vendor_id')}, cpu family ${field('cpu family')}, model ${field('model')} ` +
         `(${field('model name')}), ${os.cpus().length} CPUs`;
}

// bench/sweeps.cc's lines: name, width, a rate a round; then the race's
// choice.
function parse(out) {
  const lines = out.trim().split('\n');
  const race = lines.pop().replace(/^race /, '');
  return {
    race,
    kernels: lines.map((line) => {
      const [name, width, ...rates] = line.trim().split(/\s+/);
      return { name, width: Number(width), rates: rates.map(Number) };
    }),
  };
}

// The page: cross-origin isolated, for the 5 us clock. The sweeps start
// once the ceiling is measured, so that the two do not share the CPUs.
const page = `<!doctype html><meta charset="utf-8"><title>sweeps</title><script>
const printed = [];
var Module = { noInitialRun: true, print: (line) => printed.push(line),
  printErr: (line) => console.error(line),
  onRuntimeInitialized: () => { window.sweeps = (args) => {
    printed.length = 0;
    Module.callMain(args);
    return printed.join('\\n');
  }; } };
</script><script src="wb_sweeps.js"></script>`;

function serve() {
  const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1);
    const headers = { 'Cross-Origin-Opener-Policy': 'same-origin',
                      'Cross-Origin-Embedder-Policy': 'require-corp' };
    if (name === '') {
      response.writeHead(200, { ...headers, 'Content-Type': 'text/html' });
      response.end(page);
    } else if (name === 'wb_sweeps.js' || name === 'wb_sweeps.wasm') {
      response.writeHead(200, { ...headers, 'Content-Type': types[path.extname(name)] });
      response.end(fs.readFileSync(path.join(build, name)));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function report(engine, round, ceiling, { race, kernels }, shares) {
  const parts = kernels.map((k) => {
    const rate = k.rates[0];
    shares[k.name] = shares[k.name] || [];
    shares[k.name].push(rate / ceiling.best);
    return `${k.name} ${rate.toFixed(2)} (${(100 * rate / ceiling.best).toFixed(0)}%)`;
  });
  console.log(`round ${round}, ${engine}: ceiling ${ceiling.best.toFixed(2)} per ns ` +
              `(${ceiling.mean.toFixed(1)} over the whole time); ${parts.join(', ')}; ` +
              `the race picks ${race}; ` +
              `load ${os.loadavg()[0].toFixed(1)}`);
}

async function main() {
  if (!fs.existsSync(path.join(build, 'CMakeCache.txt'))) {
    throw new Error('build-web/single is missing: run web/build.sh first');
  }
  // Debian's emscripten finds its optimizer's modules (acorn) only there.
  const nodePath = [process.env.NODE_PATH, '/usr/share/nodejs'].filter(Boolean).join(':');
  execFileSync('cmake', ['--build', build, '--target', 'wb_sweeps'],
               { stdio: ['ignore', 2, 2], env: { ...process.env, NODE_PATH: nodePath } });
  // A sweep's compare-exchanges, about, so that a call of the probe is as
  // long as a sweep.
  const piece = count * 28;
  const server = await serve();
  const browser = await launch(engine);
  console.log(`${processor()}; ${browser.version}; Node ${process.version}; ` +
              `${count} values, ${rounds} rounds, one thread`);
  const name = engineNames[engine];
  const shares = { [name]: {}, Node: {} };
  try {
    const tab = await browser.newPage();
    tab.on('consoleError', (text) => console.error('page: ' + text));
    for (let round = 1; round <= rounds; ++round) {
      await tab.goto(`http://127.0.0.1:${server.address().port}/`);
      await tab.waitForFunction(() => window.sweeps !== undefined);
      const ceiling = await ceilingInPage(tab, 1, 1000, piece);
      const lines = await tab.evaluate((args) => window.sweeps(args), [String(count), '1', ...names]);
      report(name, round, ceiling, parse(lines), shares[name]);

      const nodeCeiling = await ceilingInNode(1, 1000, piece);
      const out = execFileSync(process.execPath, ['--no-experimental-fetch',
        path.join(build, 'wb_sweeps.js'), String(count), '1', ...names]).toString();
      report('Node', round, nodeCeiling, parse(out), shares.Node);
    }
  } finally {
    await browser.close();
    server.close();
  }
  for (const [engine, kernels] of Object.entries(shares)) {
    console.log(`median, ${engine}: ` + Object.entries(kernels)
      .map(([name, list]) => `${name} ${(100 * median(list)).toFixed(0)}%`).join(', '));
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
