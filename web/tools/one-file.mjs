// Writes the page of one file: the built site's page with its styles, its
// scripts, the terminal and the one-thread program inside, so that it runs
// opened from disk (file://), where a browser loads no module script and
// starts no worker from a file, and asks nothing of any network.
//   node web/tools/one-file.mjs SITE_FOLDER OUT.html
// web/build.sh runs it after building the site.
import fs from 'node:fs';
import path from 'node:path';

import { bundle as bundleFrom } from './bundle.mjs';

const [site, out] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');
const bundle = (entry, replaced) => bundleFrom(read, entry, replaced);

// A script's text inside <script>: it must not close the element early.
const inline = (code) => code.replace(/<\/(script)/gi, '<\\/$1');

// The program's files, inside the page: the worker is its own script with
// the program's before it, the module's bytes go with each run's start.
const programWorker = read('single/wyszukiwanie_binarne.js') + '\n' + read('program-worker.js');
const wasm = fs.readFileSync(path.join(site, 'single/wyszukiwanie_binarne.wasm')).toString('base64');
const programFiles = `// The program inside this page: the one-thread build, started from
// addresses made here, as a page opened from disk can.
const kWorker = ${JSON.stringify(programWorker)};
const kWasm = '${wasm}';
let workerUrl = null;

// Only the one-thread build is inside, wherever the page is opened.
export const kThreadsBuilt = false;
let wasmBytes = null;

export function programWorker() {
  workerUrl ??= URL.createObjectURL(new Blob([kWorker], { type: 'text/javascript' }));
  return new Worker(workerUrl);
}

export function programFiles() {
  if (!wasmBytes) {
    const text = atob(kWasm);
    wasmBytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) wasmBytes[i] = text.charCodeAt(i);
  }
  return { wasmBinary: wasmBytes.slice() };
}
`;

// Nothing to keep offline: the page is the whole of itself, and its own
// policy would refuse the site's service worker where it is served.
const offline = `export async function keepOffline() {}
`;

const dataUrl = (name, type) =>
  `data:${type};base64,${fs.readFileSync(path.join(site, name)).toString('base64')}`;

let page = read('index.html');
const replace = (pattern, by) => {
  if (!pattern.test(page)) throw new Error(`index.html has no ${pattern}`);
  page = page.replace(pattern, by);
};
// Nothing from elsewhere: no address of a file, nor of a network, and
// WebAssembly allowed to compile. The worker, made from this page's own
// blob, keeps the same rules.
replace(/<meta charset="utf-8">\n/, (m) => m +
  '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; ' +
  'script-src \'unsafe-inline\' \'wasm-unsafe-eval\' blob:; worker-src blob:; ' +
  'style-src \'unsafe-inline\'; img-src data: blob:; font-src data:; ' +
  'connect-src blob: data:; form-action \'none\'; base-uri \'none\'">\n');
// What the site's page says when opened from disk is not for this one.
replace(/ *<div id="from-disk"[\s\S]*?<\/div>\n/, '');
replace(/<script>\n *\/\/ Opened from disk[\s\S]*?<\/script>\n/, '');
replace(/<link rel="manifest"[^>]*>\n/, '');
replace(/<link rel="apple-touch-icon"[^>]*>\n/, '');
replace(/<link rel="icon" href="([^"]+)" type="([^"]+)">/,
        (_, href, type) => `<link rel="icon" href="${dataUrl(href, type)}" type="${type}">`);
replace(/<link rel="stylesheet" href="([^"]+)">/g,
        (_, href) => `<style>\n${read(href).replace(/<\/(style)/gi, '<\\/$1')}</style>`);
replace(/<script src="([^"]+)"><\/script>/g,
        (_, src) => `<script>\n${inline(read(src))}</script>`);
replace(/<script type="module" src="([^"]+)"><\/script>/,
        (_, src) => `<script type="module">\n${inline(bundle(src, { 'program-files.js': programFiles, 'offline.js': offline }))}</script>`);
const left = page.match(/\b(?:src|href)="(?!data:)[^"]*"/);
if (left) throw new Error(`the page still names a file: ${left[0]}`);
fs.writeFileSync(out, page);
