// A picture of the page drawing the steps of a small example, for the
// documentation, or to look at the page at a given size:
//   node web/tools/screenshot.mjs [--engine ENGINE] [--size WxH] [--hash FRAGMENT]
//        [--steps K] [--large] [OUT.png]
// (default Chromium, 1280x860, the example below, 10 steps on and
// doc/steps-page.png; ENGINE chromium, firefox or webkit,
// web/tools/browsers.mjs; --large: in the large mode). The site must be
// built (web/build.sh).
import fs from 'node:fs';
import path from 'node:path';
import { engineOption, launch, root, serveSite, stop } from './browsers.mjs';

const { engine, args } = engineOption(process.argv.slice(2));
let size = [1280, 860];
let example = '#kroki=1&liczby=5,3,8,1,9,3&szukana=8';
let steps = 10;
let large = false;
const rest = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--size') size = args[++i].split('x').map(Number);
  else if (args[i] === '--hash') example = args[++i];
  else if (args[i] === '--steps') steps = Number(args[++i]);
  else if (args[i] === '--large') large = true;
  else rest.push(args[i]);
}
const out = path.resolve(rest[0] || path.join(root, 'doc/steps-page.png'));

const server = await serveSite(0);
let browser;
try {
  // The bars still, where the engine lets the page prefer it.
  browser = await launch(engine, { viewport: { width: size[0], height: size[1] },
                                   reducedMotion: true });
  const page = await browser.newPage();
  await page.goto(server.url + example);
  // The run has ended once the button that starts it again is back.
  await page.waitForFunction(() => document.querySelector('#again:not([disabled])') !== null);
  if (large) await page.click('#picture [data-large]');
  await page.focus('#picture svg.bars');
  // By default the second pass's second comparison: an exchange, the pair
  // marked, the tail the first pass sorted set apart.
  for (let i = 0; i < steps; ++i) await page.keyboard.press('ArrowRight');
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
