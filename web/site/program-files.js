// Where the program's files are: in the site, beside this module. The
// page of one file (web/tools/one-file.mjs) has a module of its own in this
// one's place, with the files inside it.

// Whether the threaded build is here beside the one-thread one.
export const kThreadsBuilt = true;

// The site's version, in this module's address ('?v=...' from the page's
// import map; web/tools/stamp-service-worker.js): the program's files are
// asked for under it too, so that no cache answers with another build's.
const kVersion = new URL(import.meta.url).search;

// The worker that runs one run of the program (program-worker.js).
export function programWorker() {
  return new Worker(new URL('program-worker.js' + kVersion, import.meta.url));
}

// What the worker needs to load `build` (threads or single): the address
// of its script, the rest beside it, under the script's version.
export function programFiles(build) {
  return { script: new URL(build + '/wyszukiwanie_binarne.js' + kVersion, import.meta.url).href };
}
