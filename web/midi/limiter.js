// A look-ahead peak limiter for the synthesizer's mix: transparent while
// the music stays below full scale, it lowers the gain smoothly just before
// a peak that would pass it (over the look-ahead) and lets it back up
// slowly, so that nothing clips and nothing clicks. It delays the sound by
// its look-ahead, which the song renders ahead to make up for.

// The highest level let through: below full scale by enough that 16-bit
// rounding never reaches it.
export const CEILING = 0.99;
const LOOK_AHEAD_SECONDS = 0.0015;
// The gain comes back up with this time constant.
const RELEASE_SECONDS = 0.08;

export class Limiter {
  constructor(sampleRate) {
    this.delay = Math.max(1, Math.round(LOOK_AHEAD_SECONDS * sampleRate));
    const size = this.delay + 1;
    this.left = new Float32Array(size);
    this.right = new Float32Array(size);
    // The most gain each sample in the delay line may get.
    this.allowed = new Float32Array(size);
    this.release = 1 - Math.exp(-1 / (RELEASE_SECONDS * sampleRate));
    this.reset();
  }

  reset() {
    this.left.fill(0);
    this.right.fill(0);
    this.allowed.fill(1);
    this.gain = 1;
    this.at = 0;
  }

  // Takes `frames` frames of left and right and gives, in their place, the
  // limited frames `delay` frames earlier.
  process(left, right, frames) {
    const { delay, allowed, release, left: keptLeft, right: keptRight } = this;
    let { gain, at } = this;
    for (let i = 0; i < frames; i++) {
      const l = left[i];
      const r = right[i];
      keptLeft[at] = l;
      keptRight[at] = r;
      allowed[at] = 1;
      const peak = Math.max(Math.abs(l), Math.abs(r));
      if (peak > CEILING) {
        // The gain falls along a line to what this peak allows, reached on it.
        const need = CEILING / peak;
        for (let back = 0, slot = at; back <= delay; back++, slot = slot === 0 ? delay : slot - 1) {
          const ramp = need + ((1 - need) * back) / delay;
          if (ramp < allowed[slot]) allowed[slot] = ramp;
        }
      }
      at = at === delay ? 0 : at + 1;
      gain += (1 - gain) * release;
      if (allowed[at] < gain) gain = allowed[at];
      left[i] = keptLeft[at] * gain;
      right[i] = keptRight[at] * gain;
    }
    this.gain = gain;
    this.at = at;
  }
}
