// A picture of the page drawing the steps of a small example, for the
// documentation:
//   node web/tools/screenshot.js [OUT.png]   (default doc/steps-page.png)
// The site must be built (web/build.sh).
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const out = path.resolve(process.argv[2] || path.join(root, 'doc/steps-page.png'));
const example = '#kroki=1&liczby=5,3,8,1,9,3&szukana=8';

(async () => {
  const server = spawn(path.join(root, 'web/serve.sh'), ['0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve) => server.stdout.once('data', (l) => resolve(l.toString().trim())));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wb-shot-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true,
    viewport: { width: 1280, height: 860 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  try {
    const page = await context.newPage();
    await page.goto(url + example);
    // The run has ended once the button that starts it again is back.
    await page.waitForSelector('#again:not([disabled])');
    await page.focus('#picture svg.bars');
    // The second pass's second comparison: an exchange, the pair marked,
    // the tail the first pass sorted set apart.
    for (let i = 0; i < 10; ++i) await page.keyboard.press('ArrowRight');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    fs.mkdirSync(path.dirname(out), { recursive: true });
    await page.screenshot({ path: out });
    console.log(out);
  } finally {
    await context.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
