// The page's modules put together as one script, for the page of one file
// (one-file.mjs) and the program's worker (classic-worker.mjs), where no
// module can be imported.
import path from 'node:path';

// Modules as one script: `entry` at the top level, each module it imports
// a function's scope that returns what it exports, in the order their
// imports need. A module's text is `replaced[name]`, or else `read(name)`,
// its name relative to the site's top. Their imports are all of the form
// `import { a, b } from './m.js';` and `import('./m.js')`, the address
// relative to the importing module ('./steps/m.js', '../m.js').
export function bundle(read, entry, replaced = {}) {
  const done = new Map();  // module name -> its variable
  const parts = [];
  const variable = (name) => '$' + name.replace(/\.js$/, '').replace(/\W/g, '_');
  const kStatic = /^import \{([^}]*)\} from '(\.\.?\/[\w/.-]+\.js)';$/gm;
  const kDynamic = /\bimport\('(\.\.?\/[\w/.-]+\.js)'\)/g;
  const visit = (name, top) => {
    if (done.has(name)) return;
    done.set(name, variable(name));
    const at = (address) => path.posix.join(path.posix.dirname(name), address);
    let code = replaced[name] ?? read(name);
    for (const [, , from] of code.matchAll(kStatic)) visit(at(from), false);
    for (const [, from] of code.matchAll(kDynamic)) visit(at(from), false);
    code = code.replace(kStatic, (_, names, from) =>
      `const {${names.replace(/ as /g, ': ')}} = ${variable(at(from))};`);
    code = code.replace(kDynamic, (_, from) => `Promise.resolve(${variable(at(from))})`);
    if (/^\s*import\b/m.test(code)) throw new Error(`${name}: an import this tool does not know`);
    const exported = [...code.matchAll(/^export (?:async )?(?:function|class|const|let) (\w+)/gm)]
      .map((m) => m[1]);
    code = code.replace(/^export /gm, '');
    if (top) {
      parts.push(`// ${name}\n${code}`);
    } else {
      parts.push(`// ${name}\nconst ${variable(name)} = (() => {\n${code}\n` +
                 `return { ${exported.join(', ')} };\n})();`);
    }
  };
  visit(entry, true);
  return parts.join('\n');
}

// The program's worker (program-worker.js) as a classic script: the
// program's glue is one, loaded with importScripts, which a module worker
// does not have.
export function classicWorker(read) {
  return "'use strict';\n" + bundle(read, 'program-worker.js');
}
