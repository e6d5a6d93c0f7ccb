// Writes a built site's version (a hash of its files) and the list of its
// files into its service-worker.js, which caches them under that version:
//   node web/tools/stamp-service-worker.js SITE_FOLDER
// web/build.sh runs it last; any change to a file is a new version.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const site = path.resolve(process.argv[2]);
const worker = path.join(site, 'service-worker.js');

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

const files = filesUnder(site).sort();
const hash = crypto.createHash('sha256');
for (const name of files) {
  hash.update(name + '\0');
  hash.update(fs.readFileSync(path.join(site, name)));
}
const version = hash.digest('hex').slice(0, 16);
const build = { version, files: ['./', ...files] };
const source = fs.readFileSync(worker, 'utf8');
const line = /^const kBuild = .*;$/m;
if (!line.test(source)) {
  console.error(`stamp-service-worker.js: ${worker} has no kBuild line`);
  process.exit(1);
}
fs.writeFileSync(worker, source.replace(line, `const kBuild = ${JSON.stringify(build)};`));
console.log(version);
