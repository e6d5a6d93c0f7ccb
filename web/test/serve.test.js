// web/tools/serve.js: what it answers for paths a browser would not send,
// the isolation headers on every answer, and that it still answers
// afterwards.
//   node --test web/test/serve.test.js
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

let work;
let server;
let port;

// A site with a folder that has an index, one that has none, one whose
// index is a link out, and links in and out; beside it, a file and a
// folder whose name begins with the site's, which no request may reach.
before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-serve-'));
  const site = path.join(work, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.mkdirSync(path.join(site, 'bare'));
  fs.mkdirSync(path.join(site, 'linked'));
  fs.mkdirSync(path.join(work, 'site-private'));
  fs.writeFileSync(path.join(site, 'index.html'), 'top');
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), 'sub');
  fs.writeFileSync(path.join(site, 'a b.txt'), 'spaced');
  fs.writeFileSync(path.join(work, 'secret'), 'secret');
  fs.writeFileSync(path.join(work, 'site-private', 'x'), 'secret');
  fs.symlinkSync(path.join(work, 'secret'), path.join(site, 'linked', 'index.html'));
  fs.symlinkSync(path.join(work, 'secret'), path.join(site, 'out'));
  fs.symlinkSync(work, path.join(site, 'outdir'));
  fs.symlinkSync(path.join(site, 'sub', 'index.html'), path.join(site, 'in'));
  server = spawn('node', [path.join(__dirname, '../tools/serve.js'), site, '0'],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    server.on('error', reject);
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => resolve(line.trim()));
  });
  port = Number(new URL(address).port);
});

after(() => {
  server?.kill();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// The path goes out as written: Node's client does not resolve it.
function get(requestPath) {
  return new Promise((resolve, reject) => {
    const request = http.get({ host: '127.0.0.1', port, path: requestPath }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (piece) => { body += piece; });
      response.on('end', () => resolve({ status: response.statusCode, body,
                                         headers: response.headers }));
    });
    request.on('error', reject);
  });
}

// Each answer, refusals too, isolates the page the browser shows for it.
function assertIsolating(answer) {
  assert.equal(answer.headers['cross-origin-opener-policy'], 'same-origin');
  assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp');
}

test('bad paths are refused, every answer isolates, and the server answers on', async (t) => {
  const cases = [
    // path, status, body (when served)
    ['/%E0%A4%A', 400],
    ['/%', 400],
    ['/%00', 400],
    ['/index.html%00.txt', 400],
    ['/../secret', 404],  // resolved to /secret inside the site
    ['/%2e%2e/secret', 404],
    ['/sub/..%2f..%2fsecret', 403],
    ['/..%2f/secret', 403],
    ['/..%2fnothing', 403],  // outside: refused, whether it is there or not
    ['/..%5csecret', 404],  // a backslash is a name's character here
    ['/..%2fsite-private/x', 403],  // a sibling whose name begins with the site's
    ['/out', 403],
    ['/outdir/secret', 403],
    ['/outdir/', 403],
    ['/linked/', 403],  // a folder whose index leads out
    ['/linked', 403],
    ['/bare/', 404],
    ['/bare', 404],
    ['/missing.js', 404],
    ['/', 200, 'top'],
    ['/sub/', 200, 'sub'],
    ['/sub', 200, 'sub'],
    ['/in', 200, 'sub'],
    ['/a%20b.txt', 200, 'spaced'],
    ['/index.html?test', 200, 'top'],
  ];
  for (const [requestPath, status, body] of cases) {
    await t.test(requestPath, async () => {
      const answer = await get(requestPath);
      assert.equal(answer.status, status);
      if (body !== undefined) assert.equal(answer.body, body);
      assert.notEqual(answer.body, 'secret');
      assertIsolating(answer);
      const top = await get('/');
      assert.deepEqual([top.status, top.body], [200, 'top']);
    });
  }
});
