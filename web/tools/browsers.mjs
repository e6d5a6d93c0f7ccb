// The browsers the page is tested and measured in, behind one small page
// API, and the servers that serve it: the one entry of web/tools/browsers/,
// which holds an engine a module:
//  - chromium: Debian's Chromium, through playwright-core (chromium.mjs);
//  - firefox: Debian's Firefox ESR, through puppeteer-core over WebDriver
//    BiDi (firefox.mjs);
//  - webkit: WebKitGTK's MiniBrowser, through WebKitWebDriver and
//    selenium-webdriver, on an Xvfb display of its own (MiniBrowser has no
//    headless mode; webkit.mjs);
// and the page API they share (page.mjs), launch() and launchPlain()
// (launch.mjs), the programs' finder (programs.mjs), the servers
// (servers.mjs) and the processes started, ended with this one
// (processes.mjs).
// Each engine's programs are found on PATH, or taken from WB_CHROMIUM,
// WB_FIREFOX, WB_WEBKIT_DRIVER, WB_MINIBROWSER and WB_XVFB, or from the
// `paths` given to find() and launch(). From the shell:
//   node web/tools/browsers.mjs version ENGINE
// prints the engine's version, or says what to install and exits with 77.
import { pathToFileURL } from 'node:url';
import { version } from './browsers/launch.mjs';
import { engineNames, engines, find } from './browsers/programs.mjs';

export { launch, launchPlain, version } from './browsers/launch.mjs';
export { engineNames, engineOption, engines, find, root } from './browsers/programs.mjs';
export { serve, serveSite, stop } from './browsers/servers.mjs';


if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const [command, engine] = process.argv.slice(2);
  if (command !== 'version' || !engines.includes(engine)) {
    console.error(`usage: node web/tools/browsers.mjs version ${engines.join('|')}`);
    process.exit(2);
  }
  const programs = find(engine);
  if (programs.missing) {
    console.error(`${engineNames[engine]}: ${programs.missing}`);
    process.exit(77);
  }
  version(engine).then((text) => console.log(text), (error) => {
    console.error(`${engineNames[engine]}: ${error.message}`);
    process.exit(1);
  });
}
