// Serves a folder on 127.0.0.1 with the headers that make its pages
// cross-origin isolated, which the program's threads need:
//   node web/tools/serve.js FOLDER PORT [--no-isolation]
// --no-isolation leaves them out, as a host that cannot send them would.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const [root, port = '8000', option] = process.argv.slice(2);
const isolate = option !== '--no-isolation';
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};
const top = path.resolve(root);

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  let file = path.join(top, decodeURIComponent(url.pathname));
  if (file !== top && !file.startsWith(top + path.sep)) {
    response.writeHead(403).end();
    return;
  }
  if (file.endsWith(path.sep) || file === top) file = path.join(file, 'index.html');
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('404\n');
      return;
    }
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    };
    if (isolate) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      headers['Cross-Origin-Resource-Policy'] = 'same-origin';
    }
    response.writeHead(200, headers).end(data);
  });
});
server.listen(Number(port), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
