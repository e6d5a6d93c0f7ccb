// Serves a folder on 127.0.0.1 with the headers that make its pages
// cross-origin isolated, which the program's threads need:
//   node web/tools/serve.js FOLDER PORT [--no-isolation]
// --no-isolation leaves them out, as a host that cannot send them would.
// A bad request is answered and forgotten: one client's malformed address
// must not stop the server for everyone else.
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
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};
// Links inside the folder are followed, but only to files inside it.
const top = fs.realpathSync(path.resolve(root));

function inside(file) {
  return file === top || file.startsWith(top + path.sep);
}

// The file a request's path names, or an HTTP status that says why none.
async function locate(requestUrl) {
  let name;
  try {
    name = decodeURIComponent(new URL(requestUrl, 'http://127.0.0.1').pathname);
  } catch {
    return 400;  // a malformed percent-escape or address
  }
  if (name.includes('\0')) return 400;
  // The URL parser has resolved "..", plain or escaped, but an escaped
  // slash makes new ones after decoding.
  let file = path.join(top, name);
  if (!inside(file)) return 403;
  try {
    file = await fs.promises.realpath(file);
    if (!inside(file)) return 403;
    if ((await fs.promises.stat(file)).isDirectory()) {
      file = path.join(file, 'index.html');
      if (!inside(await fs.promises.realpath(file))) return 403;
    }
    return file;
  } catch {
    return 404;
  }
}

// On every answer, refusals too: whatever page of the site a browser lands
// on, a 404 among them, is isolated as the others are.
const isolation = isolate ? {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
} : {};

function fail(response, status) {
  response.writeHead(status, { 'Content-Type': 'text/plain', ...isolation }).end(`${status}\n`);
}

const server = http.createServer(async (request, response) => {
  const file = await locate(request.url);
  if (typeof file === 'number') {
    fail(response, file);
    return;
  }
  fs.readFile(file, (error, data) => {
    if (error) {
      fail(response, 404);
      return;
    }
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ...isolation,
    };
    response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : data);
  });
});
// A request line Node cannot parse at all is answered by Node itself.
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\n\r\n');
  else socket.destroy();
});
server.listen(Number(port), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
