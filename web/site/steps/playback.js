// Playing the steps: one state a delay, the delay by the speed chosen.

const kDelays = [2000, 1300, 900, 600, 400, 250, 150, 80];  // ms a step, by speed
export const kSpeeds = kDelays.length;
export const delayOf = (speed) => kDelays[speed - 1];

export class Playback {
  // `step()` shows the next state, or says there is none.
  constructor(step) {
    this.step = step;
    this.playing = false;
    this.timer = null;
    this.speed = 4;
  }

  // How long a bar takes to move: within a step, and never slow.
  get motionMs() {
    return Math.min(400, kDelays[this.speed - 1] * 0.7);
  }

  setSpeed(speed) {
    this.speed = Math.max(1, Math.min(kSpeeds, speed));
    if (this.playing) this.schedule();
  }

  play() {
    this.playing = true;
    this.schedule();
  }

  pause() {
    this.playing = false;
    clearTimeout(this.timer);
    this.timer = null;
  }

  // The next step a whole delay from now: also when states arrive.
  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      if (this.step()) this.schedule();
    }, kDelays[this.speed - 1]);
  }
}
