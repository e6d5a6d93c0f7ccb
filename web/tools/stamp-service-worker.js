// Writes a built site's version (a hash of its files) and the list of its
// files into its service-worker.js, which caches them under that version,
// and the version into its index.html, which asks for its scripts and
// style sheets under it:
//   node web/tools/stamp-service-worker.js SITE_FOLDER
// web/build.sh runs it last; any change to a file is a new version. A
// folder stamped already can be stamped again after a change.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const site = path.resolve(process.argv[2]);
const worker = path.join(site, 'service-worker.js');
const index = path.join(site, 'index.html');

function filesUnder(folder, prefix = '') {
  const names = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) names.push(...filesUnder(path.join(folder, entry.name), name + '/'));
    // The page of one file is for disks, and as large as the rest.
    else if (name !== 'service-worker.js' && name !== 'wyszukiwanie_binarne.html') names.push(name);
  }
  return names;
}

// What index.html gets from here: its import map and the versions in its
// addresses. Taken out first, so that a second stamp hashes what the first
// did.
const kMap = /<script type="importmap">[^<]*<\/script>\n/;
const kVersioned = /((?:src|href)="[^"?]+\.(?:js|css))\?v=[0-9a-f]+"/g;
const unstamped = (html) => html.replace(kMap, '').replace(kVersioned, '$1"');

const files = filesUnder(site).sort();
const html = unstamped(fs.readFileSync(index, 'utf8'));
const hash = crypto.createHash('sha256');
for (const name of files) {
  hash.update(name + '\0');
  hash.update(name === 'index.html' ? html : fs.readFileSync(path.join(site, name)));
}
const version = hash.digest('hex').slice(0, 16);

const source = fs.readFileSync(worker, 'utf8');
const line = /^const kBuild = .*;$/m;
if (!line.test(source)) {
  console.error(`stamp-service-worker.js: ${worker} has no kBuild line`);
  process.exit(1);
}
const build = { version, files: ['./', ...files] };
fs.writeFileSync(worker, source.replace(line, `const kBuild = ${JSON.stringify(build)};`));

// A browser's cache can keep a file of the site as fresh for days (a host
// that sends no Cache-Control): the page's own scripts and style sheets are
// asked for under this version's addresses, which no cache holds for
// another build. Its modules' imports come under them through the import
// map; program-files.js passes the version on to the program's files.
const modules = files.filter((name) => name.endsWith('.js') &&
  !/^(vendor|threads|single)\//.test(name) && name !== 'program-worker.js');
const map = { imports: Object.fromEntries(modules.map((name) => [`./${name}`, `./${name}?v=${version}`])) };
const stamped = html
  .replace(/(<meta charset="utf-8">\n)/,
           `$1<script type="importmap">${JSON.stringify(map)}</script>\n`)
  .replace(/((?:src|href)="[^"?:]+\.(?:js|css))"/g, `$1?v=${version}"`);
if (!stamped.includes('<script type="importmap">')) {
  console.error(`stamp-service-worker.js: ${index} has no <meta charset="utf-8"> line`);
  process.exit(1);
}
fs.writeFileSync(index, stamped);
console.log(version);
