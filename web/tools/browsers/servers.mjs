// The servers the page is tested and measured on.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { track } from './processes.mjs';
import { root } from './programs.mjs';

// Starts a server and waits for the address it prints (the first URL on
// its standard output), ending in '/'. Its standard error: shown, or
// dropped when `quiet`.
export function serve(command, args, { cwd = root, quiet = false } = {}) {
  return new Promise((resolve, reject) => {
    const child = track(spawn(command, args, {
      cwd, stdio: ['ignore', 'pipe', quiet ? 'ignore' : 'inherit'] }));
    let said = '';
    child.on('error', reject);
    child.once('exit', (code) => reject(new Error(`${command} ended (${code}) before giving its address`)));
    child.stdout.setEncoding('utf8');
    const read = (text) => {
      said += text;
      const url = said.includes('\n') && said.match(/http:\/\/[^\s)]+/);
      if (url) {
        child.stdout.off('data', read);
        child.stdout.resume();  // what it says later is not kept
        resolve({ child, url: url[0].replace(/\/$/, '').replace('//0.0.0.0', '//127.0.0.1') + '/' });
      }
    };
    child.stdout.on('data', read);
  });
}

// The site as web/serve.sh serves it, cross-origin isolated.
export function serveSite(port = 0, options = {}) {
  return serve(path.join(root, 'web/serve.sh'), [String(port)], options);
}

export function stop(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null || server.child.signalCode !== null) resolve();
    else {
      server.child.once('exit', () => resolve());
      server.child.kill();
    }
  });
}
