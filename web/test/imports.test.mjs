// The page's modules keep their layers, as src/check_includes.sh holds the
// C++'s: every import names a file of the site; no module imports page.js,
// the page's entry; the steps' model (steps/model.js, the step records
// read into states, which the Node tests load without a DOM) reaches no
// view: no other module of steps/ and not element.js; and no module
// reaches itself.
//   node --test web/test/imports.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kSite = fileURLToPath(new URL('../site/', import.meta.url));
const kModel = 'steps/model.js';
const isView = (name) => name === 'element.js' || (name.startsWith('steps/') && name !== kModel);

// Each module of `site` (its path from there) and the modules it imports,
// statically or not, as paths from there too.
function importsOf(site) {
  const graph = new Map();
  const walk = (folder) => {
    for (const entry of fs.readdirSync(path.join(site, folder), { withFileTypes: true })) {
      const name = path.posix.join(folder, entry.name);
      if (entry.isDirectory()) walk(name);
      else if (name.endsWith('.js')) {
        const code = fs.readFileSync(path.join(site, name), 'utf8');
        const named = [...code.matchAll(/^\s*(?:import|export)\b[^;'"]*?\bfrom\s*'([^']+)'/gm),
                       ...code.matchAll(/^\s*import\s*'([^']+)'/gm),
                       ...code.matchAll(/\bimport\(\s*'([^']+)'\s*\)/g)].map((m) => m[1]);
        graph.set(name, named.map((to) => path.posix.join(path.posix.dirname(name), to)));
      }
    }
  };
  walk('.');
  return graph;
}

// What breaks the layers, one line each; none for a site that keeps them.
function faults(graph) {
  const found = [];
  for (const [from, tos] of graph) {
    for (const to of tos) {
      if (!graph.has(to)) found.push(`${from} imports ${to}, which is no module of the site`);
      if (to === 'page.js') found.push(`${from} imports page.js, the page's entry`);
    }
  }
  const reached = new Set();
  const reach = (name) => {
    for (const to of graph.get(name) ?? []) {
      if (!reached.has(to)) {
        reached.add(to);
        reach(to);
      }
    }
  };
  reach(kModel);
  for (const name of [...reached].filter(isView).sort()) {
    found.push(`${kModel} reaches the view ${name}`);
  }
  // Depth-first: a module met again while on the path closes a cycle.
  const state = new Map();
  const visit = (name, trail) => {
    state.set(name, 'open');
    for (const to of graph.get(name) ?? []) {
      if (state.get(to) === 'open') {
        found.push(`a cycle: ${[...trail.slice(trail.indexOf(to)), to].join(' -> ')}`);
      } else if (!state.has(to) && graph.has(to)) {
        visit(to, [...trail, to]);
      }
    }
    state.set(name, 'done');
  };
  for (const name of [...graph.keys()].sort()) if (!state.has(name)) visit(name, [name]);
  return found;
}

test("the page's modules keep their layers", () => {
  const graph = importsOf(kSite);
  assert.ok(graph.has(kModel) && graph.has('page.js'), `no ${kModel} or page.js in ${kSite}`);
  assert.deepEqual(faults(graph), []);
});

// The check itself, on a site of a few lines: each fault it must find.
test('each break of the layers is found', async (t) => {
  const kept = {
    'page.js': "import { StepsPicture } from './steps/view.js';\nimport('./hooks.js');\n",
    'hooks.js': "export const hooks = 1;\n",
    'element.js': 'export const el = 1;\n',
    'schema.js': 'export const kShapes = 1;\n',
    'steps/view.js': "import { el } from '../element.js';\nimport { StepLog } from './model.js';\n",
    'steps/model.js': "import { kShapes } from '../schema.js';\n",
  };
  const cases = [
    ['nothing broken', {}, []],
    ['a module imports page.js', { 'hooks.js': "import { x } from './page.js';\n" },
     ["hooks.js imports page.js, the page's entry", 'a cycle: hooks.js -> page.js -> hooks.js']],
    ['the model imports a view', { 'steps/model.js': "import { el } from '../element.js';\n" },
     ['steps/model.js reaches the view element.js']],
    ['the model reaches a view through another module',
     { 'schema.js': "export { caption } from './steps/words.js';\n",
       'steps/words.js': 'export const caption = 1;\n' },
     ['steps/model.js reaches the view steps/words.js']],
    ['an import of no file', { 'hooks.js': "import { x } from './gone.js';\n" },
     ['hooks.js imports gone.js, which is no module of the site']],
    ['a cycle', { 'element.js': "import { hooks } from './hooks.js';\n",
                  'hooks.js': "import { el } from './element.js';\n" },
     ['a cycle: element.js -> hooks.js -> element.js']],
  ];
  for (const [name, change, expected] of cases) {
    await t.test(name, () => {
      const site = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-imports-'));
      try {
        for (const [file, code] of Object.entries({ ...kept, ...change })) {
          fs.mkdirSync(path.dirname(path.join(site, file)), { recursive: true });
          fs.writeFileSync(path.join(site, file), code);
        }
        assert.deepEqual(faults(importsOf(site)), expected);
      } finally {
        fs.rmSync(site, { recursive: true, force: true });
      }
    });
  }
});
