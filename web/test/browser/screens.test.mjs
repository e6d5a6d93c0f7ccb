// The page on a phone, a projector and a laptop screen: targets a finger
// can hit, labels read from the back of a room, the large mode on one
// screen, the controls in reach; and bars that move only when a step
// exchanges two of them. The setup and how to run it: setup.mjs.
import assert from 'node:assert/strict';
import { launch } from '../../tools/browsers.mjs';
import {
  browser, consoleErrors, engine, nothingForeign, open, servers, test, withSharedMemory,
} from './setup.mjs';

// 20 numbers, negatives among them: the narrowest slots the bars have.
const kCrowded = '#kroki=1&liczby=15,-3,42,7,9,-18,23,4,31,-7,12,28,1,19,-11,36,8,25,3,40&szukana=23';

// In the page: what the picture shows at the step the command `go` leads
// to (its button), motion finished. `least`: the smallest label allowed.
function readPicture(page, go, least) {
  return page.evaluate(([go, least]) => {
    const box = document.getElementById('picture');
    box.querySelector(`[data-do="${go}"]`).click();
    for (const animation of box.getAnimations({ subtree: true })) animation.finish();
    const seen = (e) => e.getClientRects().length > 0 && !e.closest('.gone') &&
      e.textContent !== '';
    const faults = [];
    // A label's size on the screen, upright or not.
    for (const text of [...box.querySelectorAll('svg.bars text')].filter(seen)) {
      const m = text.getScreenCTM();
      const px = parseFloat(getComputedStyle(text).fontSize) * Math.hypot(m.a, m.b);
      if (px < least - 0.01) faults.push(`"${text.textContent}" ${px.toFixed(1)} px`);
    }
    for (const row of [...box.querySelectorAll('.call-rows li, .result')].filter(seen)) {
      const px = parseFloat(getComputedStyle(row).fontSize);
      if (px < least) faults.push(`"${row.textContent}" ${px.toFixed(1)} px`);
    }
    const bottom = (selector) => {
      const shown = [...box.querySelectorAll(selector)].filter((e) => !e.closest('.gone'));
      return shown.length ? Math.max(...shown.map((e) => e.getBoundingClientRect().bottom)) : null;
    };
    const bars = [...box.querySelectorAll('svg.bars .bar rect')].map((e) => e.getBoundingClientRect());
    const svg = box.querySelector('svg.bars').getBoundingClientRect();
    return {
      faults,
      // The lowest point of each part of the picture, and the window's height.
      bottoms: Object.fromEntries([['bars', 'svg.bars'], ['range', 'svg.bars .range'],
                                   ['calls', '.call-rows'], ['result', '.result']]
        .map(([name, selector]) => [name, bottom(selector)])),
      height: innerHeight,
      scrolled: box.scrollTop,
      // How much of the drawing's width the bars leave unused.
      unused: svg.width - (Math.max(...bars.map((r) => r.right)) - Math.min(...bars.map((r) => r.left))),
      drawing: svg.width,
    };
  }, [go, least]);
}

// WCAG's contrast of two colours [r, g, b] of 0..255.
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test('on a phone, a projector and a laptop: targets, labels, the large mode on one screen, the controls in reach, the buttons\' contrast', async (t) => {
  // width, height, whether it is a phone's
  const sizes = [[390, 844, true], [1024, 768, false], [1366, 768, false]];
  for (const [width, height, phone] of sizes) {
    await t.test(`${width}x${height}`, async () => {
      const sized = await launch(engine, { viewport: { width, height },
                                           sharedMemory: withSharedMemory });
      try {
        const page = await sized.newPage();
        page.on('consoleError', (text) => consoleErrors.push(text));
        await page.goto(servers.isolated.url + '?test' + kCrowded);
        await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
        await page.waitForFunction(() => wbPage.drawn());
        // A window may not go as narrow as a phone: say at what width it ran.
        const shown = await page.evaluate(() => innerWidth);
        if (shown !== width) t.diagnostic(`${browser.version}: ${width} px asked, ${shown} px shown`);

        const layout = await page.evaluate(() => {
          const top = (selector) => document.querySelector(selector).getBoundingClientRect().top;
          const bottom = (selector) => document.querySelector(selector).getBoundingClientRect().bottom;
          const seen = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
          // What a finger aims at: a control, or the label that holds a
          // checkbox; never the terminal's own hidden helpers.
          const targets = [...document.querySelectorAll(
            'button, .button, summary, input:not([type="file"])')]
            .filter((e) => !e.closest('.xterm') && seen(e))
            .map((e) => (e.type === 'checkbox' && e.closest('label')) || e)
            .map((e) => {
              const r = e.getBoundingClientRect();
              return [e.textContent.trim().slice(0, 30) || e.id || e.type, r.width, r.height];
            });
          const rgb = (c) => c.match(/[\d.]+/g).map(Number);
          // A button's text colour over its background, both as drawn.
          const buttons = [...document.querySelectorAll('button:enabled')].filter(seen).map((b) => {
            const [r, g, bl, a = 1] = rgb(getComputedStyle(b).color);
            let back = [255, 255, 255];
            for (let e = b; e; e = e.parentElement) {
              const c = rgb(getComputedStyle(e).backgroundColor);
              if (c.length < 4 || c[3] > 0) {
                back = c.slice(0, 3);
                break;
              }
            }
            return [b.textContent.trim(), a, back.map((v, i) => [r, g, bl][i] * a + v * (1 - a)), back];
          });
          return {
            targets, buttons,
            header: document.querySelector('header p').innerText,
            switchTop: top('#steps'), examplesTop: top('#examples'), terminalTop: top('#terminal'),
            controlsBottom: Math.max(bottom('#toolbar'), bottom('#examples')),
          };
        });
        // Faded text is what a disabled button has: an enabled one's is whole.
        for (const [name, alpha, text, back] of layout.buttons) {
          assert.equal(alpha, 1, `"${name}" drawn at ${alpha}`);
          assert.ok(contrast(text, back) >= 4.5, `"${name}": ${text} on ${back}`);
        }
        if (phone) {
          const small = layout.targets.filter(([, w, h]) => w < 44 || h < 44);
          assert.deepEqual(small, []);
          assert.ok(layout.switchTop < layout.terminalTop && layout.examplesTop < layout.terminalTop,
                    JSON.stringify(layout));
          assert.match(layout.header, /Dotknij/);
          assert.doesNotMatch(layout.header, /Ctrl-D|Tab /);
        } else {
          assert.ok(layout.controlsBottom <= height, `the controls end at ${layout.controlsBottom}`);
          assert.match(layout.header, /Ctrl-D/);
        }

        // The states that hold the most labels: a pass's start, an
        // exchange, the search's first call with its range, the result.
        const sample = async (least, large) => {
          for (const go of ['start', 'forward', 'search', 'end']) {
            const seen = await readPicture(page, go, least);
            assert.deepEqual(seen.faults, [], `${go}${large ? ' large' : ''}`);
            assert.ok(seen.unused < 0.05 * seen.drawing, `${go}: ${seen.unused} of ${seen.drawing} px unused`);
            if (large && !phone) {
              assert.equal(seen.scrolled, 0);
              for (const [part, at] of Object.entries(seen.bottoms)) {
                if (at !== null) assert.ok(at <= seen.height, `${go}: ${part} ends at ${at} of ${seen.height}`);
              }
              if (go === 'search') assert.notEqual(seen.bottoms.range, null);
              if (go === 'end') assert.notEqual(seen.bottoms.result, null);
            }
          }
        };
        await sample(12, false);
        await page.click('#picture [data-large]');
        await sample(phone ? 12 : 14, true);
        await page.close();
      } finally {
        await sized.close();
      }
    });
  }
});

// Right after a jump, and after a step back within the search, nothing
// moves and no two labels overlap; the bars stand where the step puts them.
test('a jump moves no bar, a step back within the search moves nothing', async () => {
  const page = await open('isolated', { hash: kCrowded });
  await page.waitForFunction(() => globalThis.wbPage && wbPage.runs === 1 && !wbPage.running);
  const faults = await page.evaluate(() => {
    const box = document.getElementById('picture');
    const press = (name) => box.querySelector(`[data-do="${name}"]`).click();
    const settle = () => {
      for (const animation of box.getAnimations({ subtree: true })) animation.finish();
    };
    const found = [];
    // The labels' boxes as they are now, and any two that overlap.
    const check = (what) => {
      const moving = box.querySelector('svg.bars').getAnimations({ subtree: true });
      if (moving.length > 0) found.push(`${what}: ${moving.length} moving`);
      const labels = [...box.querySelectorAll('svg.bars text')]
        .filter((e) => !e.closest('.gone') && e.textContent !== '');
      const rects = labels.map((e) => e.getBoundingClientRect());
      for (let i = 0; i < rects.length; ++i) {
        for (let j = i + 1; j < rects.length; ++j) {
          const [a, b] = [rects[i], rects[j]];
          if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
              Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5) {
            found.push(`${what}: "${labels[i].textContent}" over "${labels[j].textContent}"`);
          }
        }
      }
    };
    // Into the sort, where many bars are out of their first slots.
    for (let i = 0; i < 60; ++i) press('forward');
    settle();
    press('end');
    check('End from the sort');
    press('start');
    check('Home from the end');
    for (let i = 0; i < 60; ++i) press('forward');
    settle();
    press('pass');
    check('to the end of the pass');
    press('search');
    check('to the search');
    press('end');
    settle();
    // Where each bar is moved to, as it stands now (a transition's value
    // included), not its outline, which a mark makes thicker.
    const slots = () => [...box.querySelectorAll('svg.bars .bar')]
      .map((bar) => getComputedStyle(bar).transform);
    const before = slots();
    for (let k = 0; k < 3; ++k) {
      press('back');
      check(`back ${k + 1} within the search`);
      if (String(slots()) !== String(before)) found.push(`back ${k + 1}: bars moved`);
    }
    return found;
  });
  assert.deepEqual(faults, []);
  await page.close();
});

nothingForeign();
