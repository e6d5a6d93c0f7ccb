// Where each engine's programs are: on PATH, or named by WB_CHROMIUM,
// WB_FIREFOX, WB_WEBKIT_DRIVER, WB_MINIBROWSER and WB_XVFB, or by the
// `paths` given to find(); and the engine a command line names.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const engines = ['chromium', 'firefox', 'webkit'];
export const engineNames = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };

const kInstall = {
  chromium: 'Debian: apt-get install chromium',
  firefox: 'Debian: apt-get install firefox-esr',
  webkit: 'Debian: apt-get install webkit2gtk-driver xvfb',
};

export function onPath(name) {
  if (name.includes('/')) return fs.existsSync(name) ? path.resolve(name) : null;
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir || '.', name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      if (fs.statSync(file).isFile()) return file;
    } catch {
      // not here
    }
  }
  return null;
}

// MiniBrowser lies beside WebKitGTK's library, which Debian keeps under its
// multiarch folder and other systems under libexec.
function findMiniBrowser() {
  const folders = [];
  for (const top of ['/usr/lib', '/usr/lib64', '/usr/libexec', '/usr/local/lib']) {
    let names = [];
    try {
      names = fs.readdirSync(top);
    } catch {
      continue;
    }
    for (const name of names) {
      if (/^webkit2?gtk-[\d.]+$/.test(name)) folders.push(path.join(top, name));
      else if (name.endsWith('-linux-gnu')) {
        try {
          for (const inner of fs.readdirSync(path.join(top, name))) {
            if (/^webkit2?gtk-[\d.]+$/.test(inner)) folders.push(path.join(top, name, inner));
          }
        } catch {
          // not a folder
        }
      }
    }
  }
  // The newest API first: 6.0, then 4.1, then 4.0.
  folders.sort((a, b) => path.basename(b).localeCompare(path.basename(a), 'en', { numeric: true }));
  for (const folder of folders) {
    const file = path.join(folder, 'MiniBrowser');
    if (onPath(file)) return file;
  }
  return null;
}

// The programs an engine needs: { executable, driver, xvfb }, or
// { missing } saying what to install.
export function find(engine, paths = {}) {
  const setting = (name) => paths[name] || process.env[`WB_${name.toUpperCase()}`];
  // A program named in a setting is that one or none; else the first of
  // these names on PATH.
  const program = (name, ...names) => (setting(name) ? onPath(setting(name))
    : names.map(onPath).find(Boolean)) || null;
  if (engine === 'chromium') {
    const executable = program('chromium', 'chromium', 'chromium-browser');
    return executable ? { engine, executable }
                      : { engine, missing: `chromium is missing (${kInstall.chromium})` };
  }
  if (engine === 'firefox') {
    const executable = program('firefox', 'firefox-esr', 'firefox');
    return executable ? { engine, executable }
                      : { engine, missing: `firefox is missing (${kInstall.firefox})` };
  }
  if (engine === 'webkit') {
    const driver = program('webkit_driver', 'WebKitWebDriver');
    const executable = setting('minibrowser') ? program('minibrowser') : findMiniBrowser();
    const xvfb = program('xvfb', 'Xvfb');
    const lacking = [!driver && 'WebKitWebDriver', !executable && 'MiniBrowser', !xvfb && 'Xvfb']
      .filter(Boolean);
    return lacking.length === 0 ? { engine, executable, driver, xvfb }
      : { engine, missing: `${lacking.join(' and ')} ${lacking.length > 1 ? 'are' : 'is'} missing ` +
                           `(${kInstall.webkit})` };
  }
  throw new Error(`unknown engine ${engine} (known: ${engines.join(', ')})`);
}

// The engine named by `--engine NAME` (or `--engine=NAME`) among the
// arguments, or by WB_ENGINE, else chromium; and the arguments without it.
export function engineOption(args, fallback = process.env.WB_ENGINE || 'chromium') {
  const rest = [];
  let engine = fallback;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--engine') engine = args[++i];
    else if (args[i].startsWith('--engine=')) engine = args[i].slice('--engine='.length);
    else rest.push(args[i]);
  }
  if (!engines.includes(engine)) {
    throw new Error(`unknown engine ${engine} (known: ${engines.join(', ')})`);
  }
  return { engine, args: rest };
}

export function versionOf(executable) {
  // Debian's chromium script says something of its own on standard error.
  const line = execFileSync(executable, ['--version'], { stdio: ['ignore', 'pipe', 'ignore'] })
    .toString().trim().split('\n')[0];
  return line.replace(/ built on .*$/, '');
}
