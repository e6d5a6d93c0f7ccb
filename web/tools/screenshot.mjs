// A picture of the page drawing the steps of a small example, for the
// documentation:
//   node web/tools/screenshot.mjs [--engine ENGINE] [OUT.png]
// (default Chromium and doc/steps-page.png; ENGINE chromium, firefox or
// webkit, web/tools/browsers.mjs). The site must be built (web/build.sh).
import fs from 'node:fs';
import path from 'node:path';
import { engineOption, launch, root, serveSite, stop } from './browsers.mjs';

const { engine, args } = engineOption(process.argv.slice(2));
const out = path.resolve(args[0] || path.join(root, 'doc/steps-page.png'));
const example = '#kroki=1&liczby=5,3,8,1,9,3&szukana=8';

const server = await serveSite(0);
let browser;
try {
  // The bars still, where the engine lets the page prefer it.
  browser = await launch(engine, { viewport: { width: 1280, height: 860 }, reducedMotion: true });
  const page = await browser.newPage();
  await page.goto(server.url + example);
  // The run has ended once the button that starts it again is back.
  await page.waitForFunction(() => document.querySelector('#again:not([disabled])') !== null);
  await page.focus('#picture svg.bars');
  // The second pass's second comparison: an exchange, the pair marked,
  // the tail the first pass sorted set apart.
  for (let i = 0; i < 10; ++i) await page.keyboard.press('ArrowRight');
  // Where motion is not reduced, the bars are taken once they stand still.
  await page.waitForFunction(() => document.getAnimations().length === 0);
  fs.mkdirSync(path.dirname(out), { recursive: true });
  await page.screenshot(out);
  console.log(out);
} catch (error) {
  console.error(error);
  process.exitCode = 1;
} finally {
  await browser?.close();
  await stop(server);
}
