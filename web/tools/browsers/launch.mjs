// The engines behind one API: a browser driven, or one started plain.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launchChromium, plainChromium } from './chromium.mjs';
import { launchFirefox, plainFirefox } from './firefox.mjs';
import { delay } from './page.mjs';
import { forget, keep, startXvfb, temporaryFolder } from './processes.mjs';
import { find, onPath, versionOf } from './programs.mjs';
import { launchWebKit, plainWebKit } from './webkit.mjs';

// A browser of that engine started as a plain process on `url`, with a
// fresh profile and no remote agent (no WebDriver, BiDi or Marionette, no
// DevTools port): a page that drives itself (web/tools/stress.mjs's) runs
// there as in a user's browser. It reaches 127.0.0.1 alone (Firefox and
// Chromium through a proxy on a closed port for anything else; MiniBrowser
// with the same in its environment). What the browser writes goes to
// `log`. Options:
//   cpus     the CPUs the page is told of (Firefox), as launch()'s
//   display  'headless' (default) or 'xvfb': Firefox and Chromium on an
//            Xvfb display of their own; MiniBrowser always has one
//   prefs    more Firefox preferences, for a look at one
//   paths    the programs, as find() takes them
// It has version, work, log and close().
export async function launchPlain(engine, url, { cpus = 0, display = 'headless', prefs = {},
                                                 paths = {} } = {}) {
  const programs = find(engine, paths);
  if (programs.missing) throw new Error(programs.missing);
  const work = temporaryFolder(`wb-plain-${engine}-`);
  const profile = path.join(work, 'profile');
  fs.mkdirSync(profile);
  const log = path.join(work, 'browser.log');
  // Nothing that would start a remote agent after all; Firefox takes its
  // remote settings' server from the prefs only where this says so.
  const env = { ...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' };
  delete env.MOZ_MARIONETTE;
  let xvfb = null;
  let args;
  try {
    if (engine === 'webkit' || display === 'xvfb') {
      xvfb = await startXvfb(programs.xvfb || find('webkit', paths).xvfb || onPath('Xvfb'));
      env.DISPLAY = xvfb.display;
    }
    const plain = { chromium: plainChromium, firefox: plainFirefox, webkit: plainWebKit }[engine];
    args = plain({ profile, url, display, cpus, prefs, env });
  } catch (error) {
    xvfb?.child.kill();
    fs.rmSync(work, { recursive: true, force: true });
    throw error;
  }
  const logFd = fs.openSync(log, 'w');
  // A process group of its own, ended whole: its content processes too.
  const child = spawn(programs.executable, args, { env, detached: true,
                                                   stdio: ['ignore', logFd, logFd] });
  fs.closeSync(logFd);
  const group = { kill: (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // gone already
    }
  } };
  keep(group);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return {
    engine,
    work,
    log,
    pid: child.pid,
    version: engine === 'webkit' ? 'WebKitGTK MiniBrowser' : versionOf(programs.executable),
    exited,
    close: async () => {
      group.kill('SIGTERM');
      await Promise.race([exited, delay(5000)]);
      group.kill('SIGKILL');
      forget(group);
      xvfb?.child.kill();
      fs.rmSync(work, { recursive: true, force: true });
    },
  };
}

// A browser of that engine, with a fresh profile:
//   serviceWorkers  false to refuse them (default true)
//   viewport        { width, height }
//   reducedMotion   prefers-reduced-motion: reduce from the start, where
//                   the engine can (capabilities.reducedMotionAtLaunch)
//   sharedMemory    false to take SharedArrayBuffer away (Firefox only)
//   cpus            the CPUs the page is told of, where the engine counts the
//                   machine's rather than those it may run on (Firefox)
//   paths           the programs, as find() takes them
// It has version, capabilities ({ emulateReducedMotion: page.
// emulateReducedMotion() works; reducedMotionAtLaunch; consoleFromStart:
// console errors are seen from the page's start, workers' included, rather
// than from the end of its load; requests: 'driver' or 'resource-timing';
// reloadTypeAfterIsolation: a reload into cross-origin isolation has the
// navigation type 'reload'; hardReload: page.hardReload() reloads past the
// browser's cache and the service worker, as Ctrl+Shift+R }), newPage() and
// close().
export async function launch(engine, { serviceWorkers = true, viewport = { width: 1280, height: 720 },
                                       reducedMotion = false, sharedMemory = true,
                                       cpus = 0, paths = {} } = {}) {
  const programs = find(engine, paths);
  if (programs.missing) throw new Error(programs.missing);
  const work = temporaryFolder(`wb-${engine}-`);
  const options = { serviceWorkers, viewport, reducedMotion, sharedMemory, cpus };
  const start = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit }[engine];
  let inner;
  try {
    inner = await start(programs, options, work);
  } catch (error) {
    fs.rmSync(work, { recursive: true, force: true });
    throw error;
  }
  const browser = {
    engine,
    work,
    version: inner.version || versionOf(programs.executable),
    capabilities: inner.capabilities,
    newPage: () => inner.newPage(browser),
    close: async () => {
      try {
        await inner.close();
      } finally {
        fs.rmSync(work, { recursive: true, force: true });
      }
    },
  };
  return browser;
}

// The engine's version as the summaries give it ('Chromium 156.0...',
// 'Mozilla Firefox 153...', 'WebKitGTK 2.50...'); WebKitGTK's only from a
// session, its programs having no --version.
export async function version(engine, paths = {}) {
  const programs = find(engine, paths);
  if (programs.missing) throw new Error(programs.missing);
  if (engine !== 'webkit') return versionOf(programs.executable);
  const browser = await launch(engine, { paths, viewport: null });
  await browser.close();
  return browser.version;
}
