// What the browser tools start, and its ending: every child is ended with
// this process, and Xvfb displays are started here.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Whatever this process started and has not stopped yet: ended with it, so
// that a test that fails half way leaves no browser or display behind.
const children = new Set();
// Started for this process by a driver's library: pid to the program it
// runs, so that a pid the system has given to another since is left be.
const otherPids = new Map();
const endChildren = () => {
  for (const child of children) child.kill('SIGKILL');
  for (const [pid, executable] of otherPids) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`) === executable) process.kill(pid, 'SIGKILL');
    } catch {
      // gone already
    }
  }
};
process.on('exit', endChildren);
// A signal ends the process without its 'exit': the children first, then
// the signal as it was meant.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    endChildren();
    process.kill(process.pid, signal);
  });
}
export function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}

// A process group (or anything with kill(signal)) ended with this process
// until forgotten.
export function keep(group) {
  children.add(group);
}

export function forget(group) {
  children.delete(group);
}

// A pid some library started for this process, running `executable`: ended
// with it until forgotten.
export function keepPid(pid, executable) {
  otherPids.set(pid, executable);
}

export function forgetPid(pid) {
  otherPids.delete(pid);
}

// This process's children running `executable`.
export function childrenRunning(executable) {
  const want = fs.realpathSync(executable);
  const found = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === process.pid && fs.readlinkSync(`/proc/${name}/exe`) === want) {
        found.push(Number(name));
      }
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

export function temporaryFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Starts Xvfb on a display it picks itself (-displayfd): the display's
// name, and the server.
export async function startXvfb(xvfb) {
  const child = track(spawn(xvfb, ['-displayfd', '3', '-screen', '0', '1920x1200x24',
                                   '-nolisten', 'tcp'],
                            { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] }));
  let said = '';
  child.stderr.on('data', (d) => { said = (said + d).slice(-2000); });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before its display was ready: ${said}`)));
  });
  child.stdio[3].destroy();
  return { display, child };
}
