// Writes the built site's program-worker.js anew as a classic script, the
// modules it imports inside it (bundle.mjs's classicWorker).
//   node web/tools/classic-worker.mjs SITE_FOLDER
// web/build.sh runs it after copying the page's files.
import fs from 'node:fs';
import path from 'node:path';

import { classicWorker } from './bundle.mjs';

const [site] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');
fs.writeFileSync(path.join(site, 'program-worker.js'), classicWorker(read));
