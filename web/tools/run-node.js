// Runs the WebAssembly program under Node, standard streams and all:
//   node web/tools/run-node.js PROGRAM.js [ARGUMENT...]
// With --instead first, the argument after PROGRAM.js is dropped: the tests
// name their own program there when this runs in its place.
'use strict';
const path = require('path');

// This emscripten hands fetch a file's path, which Node's fetch refuses:
// without it the module reads the file itself.
globalThis.fetch = undefined;

let args = process.argv.slice(2);
const instead = args[0] === '--instead';
if (instead) args = args.slice(1);
const program = path.resolve(args[0]);
args = args.slice(instead ? 2 : 1);

require(program)({
  arguments: args,
  onExit: (status) => { process.exitCode = status; },
});
