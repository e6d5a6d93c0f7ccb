// Playing the steps: a step a delay, the delay counted anew when the speed
// changes or states arrive, none once paused. The clock is Node's mock.
//   node --test web/test/steps-playback.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Playback, kSpeeds } from '../site/steps/playback.js';

// A millisecond at a time: this Node's mock runs no timer set within a tick.
function advance(t, ms) {
  for (let k = 0; k < ms; ++k) t.mock.timers.tick(1);
}

test('the steps a playback takes, in virtual time', (t) => {
  const cases = [
    // name, what is done ([command, argument]), how many steps it took
    ['one step each 600 ms at the speed it starts at',
     [['play'], ['tick', 1799]], 2],
    ['none before the first delay', [['play'], ['tick', 599]], 0],
    ['a faster speed counts its delay from the change',
     [['play'], ['tick', 500], ['speed', kSpeeds], ['tick', 79]], 0],
    ['then steps at it', [['play'], ['tick', 500], ['speed', kSpeeds], ['tick', 80 * 3]], 3],
    ['states arriving start the delay again, and add no step',
     [['play'], ['tick', 500], ['schedule'], ['tick', 599], ['schedule'], ['tick', 600]], 1],
    ['paused, no more steps', [['play'], ['tick', 600], ['pause'], ['tick', 10000]], 1],
    ['a speed past the fastest is the fastest', [['speed', 99], ['play'], ['tick', 80]], 1],
    ['one under the slowest is the slowest', [['speed', 0], ['play'], ['tick', 1999]], 0],
    ['a speed set while paused starts nothing', [['speed', 2], ['tick', 10000]], 0],
  ];
  for (const [name, commands, expected] of cases) {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    let steps = 0;
    const playback = new Playback(() => ++steps > 0);
    for (const [command, argument] of commands) {
      if (command === 'tick') advance(t, argument);
      else if (command === 'speed') playback.setSpeed(argument);
      else playback[command]();
    }
    assert.equal(steps, expected, name);
    playback.pause();
    t.mock.timers.reset();
  }
});

test('a step that finds no next state ends the ticking', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  let left = 2;
  let asked = 0;
  const playback = new Playback(() => (++asked, left-- > 0));
  playback.play();
  advance(t, 600 * 10);
  assert.equal(asked, 3);
});

test('the bars move within a step, and never longer than 400 ms', () => {
  const playback = new Playback(() => true);
  const motion = [];
  for (let speed = 1; speed <= kSpeeds; ++speed) {
    playback.setSpeed(speed);
    motion.push(playback.motionMs);
  }
  assert.deepEqual(motion, [400, 400, 400, 400, 280, 175, 105, 56]);
});
