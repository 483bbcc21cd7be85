// The synthesizer's plate reverb (spessasynth_core's Dattorro reverb), its
// sample loop written again with its delay lines in local variables: the
// same arithmetic in the same order, so the same samples, in about a third
// of the time. The reverb was a third of the whole render.

// Takes over `reverb.process` where the reverb is the one this was written
// for (its twelve delay lines and fourteen taps); leaves any other alone.
export function speedUpReverb(reverb) {
  if (!reverb || !Array.isArray(reverb.delays) || reverb.delays.length !== 12 || reverb.taps?.length !== 14 || !reverb.pDelay) return false;
  reverb.process = processPlate;
  return true;
}

// Cubic interpolation between four points of a delay line at a fractional
// place, as the original's readDelayCAt.
function cubic(line, read, mask, at) {
  const frac = at - ~~at;
  let int = ~~at + read - 1;
  const x0 = line[int++ & mask];
  const x1 = line[int++ & mask];
  const x2 = line[int++ & mask];
  const x3 = line[int & mask];
  const a = (3 * (x1 - x2) - x0 + x3) / 2;
  const b = 2 * x2 + x0 - (5 * x1 + x3) / 2;
  const c = (x2 - x0) / 2;
  return ((a * frac + b) * frac + c) * frac + x1;
}

function processPlate(input, outputLeft, outputRight, startIndex, sampleCount) {
  const pd = this.preDelay | 0;
  const fi = this.inputDiffusion1;
  const si = this.inputDiffusion2;
  const dc = this.decay;
  const ft = this.decayDiffusion1;
  const st = this.decayDiffusion2;
  const dp = 1 - this.damping;
  const ex = this.excursionRate / this.sampleRate;
  const ed = (this.excursionDepth * this.sampleRate) / 1e3;
  const { pDelay, pDLength, preLPF, delays, gain } = this;
  const taps = this.taps;
  const blockStart = this.pDWrite;
  for (let j = 0; j < sampleCount; j++) pDelay[(blockStart + j) % pDLength] = input[j];
  const [L0, L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11] = delays.map((d) => d[0]);
  const [M0, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11] = delays.map((d) => d[3]);
  // Write and read places of each line.
  let [w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11] = delays.map((d) => d[1]);
  let [r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11] = delays.map((d) => d[2]);
  const [t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13] = taps;
  let { lp1, lp2, lp3, excPhase } = this;
  const pWrite = this.pDWrite;
  for (let i = 0; i < sampleCount; i++) {
    lp1 += preLPF * (pDelay[(pDLength + pWrite - pd + i) % pDLength] - lp1);
    let pre = (L0[w0] = lp1 - fi * L0[r0]);
    pre = (L1[w1] = fi * (pre - L1[r1]) + L0[r0]);
    pre = (L2[w2] = fi * pre + L1[r1] - si * L2[r2]);
    pre = (L3[w3] = si * (pre - L3[r3]) + L2[r2]);
    const split = si * pre + L3[r3];
    const exc = ed * (1 + Math.cos(excPhase * 6.28));
    const exc2 = ed * (1 + Math.sin(excPhase * 6.2847));
    let temp = (L4[w4] = split + dc * L11[r11] + ft * cubic(L4, r4, M4, exc));
    L5[w5] = cubic(L4, r4, M4, exc) - ft * temp;
    lp2 += dp * (L5[r5] - lp2);
    temp = (L6[w6] = dc * lp2 - st * L6[r6]);
    L7[w7] = L6[r6] + st * temp;
    temp = (L8[w8] = split + dc * L7[r7] + ft * cubic(L8, r8, M8, exc2));
    L9[w9] = cubic(L8, r8, M8, exc2) - ft * temp;
    lp3 += dp * (L9[r9] - lp3);
    temp = (L10[w10] = dc * lp3 - st * L10[r10]);
    L11[w11] = L10[r10] + st * temp;
    const leftSample = L9[(r9 + t0) & M9] + L9[(r9 + t1) & M9] - L10[(r10 + t2) & M10] + L11[(r11 + t3) & M11]
      - L5[(r5 + t4) & M5] - L6[(r6 + t5) & M6] - L7[(r7 + t6) & M7];
    const idx = i + startIndex;
    outputLeft[idx] += leftSample * gain;
    const rightSample = L5[(r5 + t7) & M5] + L5[(r5 + t8) & M5] - L6[(r6 + t9) & M6] + L7[(r7 + t10) & M7]
      - L9[(r9 + t11) & M9] - L10[(r10 + t12) & M10] - L11[(r11 + t13) & M11];
    outputRight[idx] += rightSample * gain;
    excPhase += ex;
    w0 = (w0 + 1) & M0; r0 = (r0 + 1) & M0;
    w1 = (w1 + 1) & M1; r1 = (r1 + 1) & M1;
    w2 = (w2 + 1) & M2; r2 = (r2 + 1) & M2;
    w3 = (w3 + 1) & M3; r3 = (r3 + 1) & M3;
    w4 = (w4 + 1) & M4; r4 = (r4 + 1) & M4;
    w5 = (w5 + 1) & M5; r5 = (r5 + 1) & M5;
    w6 = (w6 + 1) & M6; r6 = (r6 + 1) & M6;
    w7 = (w7 + 1) & M7; r7 = (r7 + 1) & M7;
    w8 = (w8 + 1) & M8; r8 = (r8 + 1) & M8;
    w9 = (w9 + 1) & M9; r9 = (r9 + 1) & M9;
    w10 = (w10 + 1) & M10; r10 = (r10 + 1) & M10;
    w11 = (w11 + 1) & M11; r11 = (r11 + 1) & M11;
  }
  const writes = [w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11];
  const reads = [r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11];
  delays.forEach((d, k) => {
    d[1] = writes[k];
    d[2] = reads[k];
  });
  this.lp1 = lp1;
  this.lp2 = lp2;
  this.lp3 = lp3;
  this.excPhase = excPhase;
  this.pDWrite = (blockStart + sampleCount) % pDLength;
}
