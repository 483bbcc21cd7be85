// The synthesizer's plate reverb (spessasynth_core's Dattorro reverb), its
// sample loop written again: in WebAssembly where it can be
// (plate-wasm.js), else in JavaScript with its delay lines in local
// variables. Both do the original's arithmetic in the same order, except
// that the modulation's sine and cosine are stepped on from each block's
// start instead of worked out every sample; that moves a 16-bit sample by
// one step now and then (figures in bench/RESULTS.md). The reverb was a
// third of the whole render.
import { F64, I32, I32_BASE, plateModule } from './plate-wasm.js';

// Takes over `reverb.process` where the reverb is the one this was written
// for (its twelve delay lines and fourteen taps); leaves any other alone.
// webAssembly: false keeps to the JavaScript loop.
export function speedUpReverb(reverb, { webAssembly = true } = {}) {
  if (!reverb || !Array.isArray(reverb.delays) || reverb.delays.length !== 12 || reverb.taps?.length !== 14 || !reverb.pDelay) return false;
  reverb.process = processPlate;
  if (webAssembly) {
    try {
      moveToWebAssembly(reverb);
    } catch {
      // No WebAssembly here (or not for this reverb): the JavaScript loop.
    }
  }
  return true;
}

// The most frames the WebAssembly loop takes a call; the synthesizer's
// blocks are 128 frames at most.
const FRAMES = 128;
const modules = new Map();

// The reverb's lines and pre-delay moved into a WebAssembly memory, as
// views the JavaScript loop can use as well, and its process run there.
function moveToWebAssembly(reverb) {
  const { delays, pDelay, taps } = reverb;
  if (delays.some((d) => !(d[0] instanceof Float32Array) || d[3] !== d[0].length - 1) || !(pDelay instanceof Float32Array)) return;
  let at = Math.ceil((I32_BASE + I32.length * 4) / 16) * 16;
  const place = (floats) => {
    const start = at;
    at += floats * 4;
    return start;
  };
  const layout = {
    outLeft: place(FRAMES),
    outRight: place(FRAMES),
    pDelay: { at: place(pDelay.length), length: pDelay.length },
    lines: delays.map((d) => ({ at: place(d[0].length), mask: d[3] })),
    taps: [...taps],
  };
  layout.pages = Math.ceil(at / 65536);
  const key = JSON.stringify(layout);
  if (!modules.has(key)) modules.set(key, new WebAssembly.Module(plateModule(layout)));
  const { exports } = new WebAssembly.Instance(modules.get(key));
  const { buffer } = exports.memory;
  const view = (start, length, from) => {
    const array = new Float32Array(buffer, start, length);
    array.set(from);
    return array;
  };
  reverb.pDelay = view(layout.pDelay.at, pDelay.length, pDelay);
  delays.forEach((d, k) => { d[0] = view(layout.lines[k].at, d[0].length, d[0]); });
  reverb.wasm = {
    run: exports.run,
    numbers: new Float64Array(buffer, 0, F64.length),
    places: new Int32Array(buffer, I32_BASE, I32.length),
    outLeft: new Float32Array(buffer, layout.outLeft, FRAMES),
    outRight: new Float32Array(buffer, layout.outRight, FRAMES),
  };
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

// The modulation's sine and cosine of one rate: worked out exactly at a
// block's start, then turned on by a fixed step each sample (the angle sum
// formulas), which is a fraction of the cost of Math.cos and Math.sin and
// differs from them by a few units in the last place of a double within a
// block of 128 frames.
const stepCache = { ex: NaN, c1: 0, s1: 0, c2: 0, s2: 0 };
function steps(ex) {
  if (stepCache.ex !== ex) {
    stepCache.ex = ex;
    stepCache.c1 = Math.cos(ex * 6.28);
    stepCache.s1 = Math.sin(ex * 6.28);
    stepCache.c2 = Math.cos(ex * 6.2847);
    stepCache.s2 = Math.sin(ex * 6.2847);
  }
  return stepCache;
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
  // The block's input into the pre-delay, wrapping at its end.
  const first = Math.min(sampleCount, pDLength - blockStart);
  pDelay.set(input.subarray(0, first), blockStart);
  if (first < sampleCount) pDelay.set(input.subarray(first, sampleCount), 0);
  const { c1: stepC1, s1: stepS1, c2: stepC2, s2: stepS2 } = steps(ex);
  let excPhase = this.excPhase;
  let cos1 = Math.cos(excPhase * 6.28);
  let sin1 = Math.sin(excPhase * 6.28);
  let cos2 = Math.cos(excPhase * 6.2847);
  let sin2 = Math.sin(excPhase * 6.2847);
  let pRead = (pDLength + this.pDWrite - pd) % pDLength;
  // Each modulated line is read twice, around its write: once is enough
  // where the write falls outside the four points read (the modulation's
  // reach is far shorter than these lines).
  const reach = 2 * ed + 3;
  const apart4 = (delays[4][1] - delays[4][2]) & delays[4][3];
  const apart8 = (delays[8][1] - delays[8][2]) & delays[8][3];
  const readOnce4 = apart4 > reach && apart4 < delays[4][3];
  const readOnce8 = apart8 > reach && apart8 < delays[8][3];
  const { wasm } = this;
  if (wasm && readOnce4 && readOnce8 && sampleCount <= FRAMES && outputLeft instanceof Float32Array && outputRight instanceof Float32Array) {
    const numbers = [fi, si, dc, ft, st, dp, ed, preLPF, gain, ex, this.lp1, this.lp2, this.lp3, excPhase,
      cos1, sin1, cos2, sin2, stepC1, stepS1, stepC2, stepS2];
    for (let k = 0; k < numbers.length; k++) wasm.numbers[k] = numbers[k];
    const { places } = wasm;
    places[0] = pRead;
    for (let k = 0; k < 12; k++) {
      places[1 + k] = delays[k][1];
      places[13 + k] = delays[k][2];
    }
    wasm.outLeft.set(outputLeft.subarray(startIndex, startIndex + sampleCount));
    wasm.outRight.set(outputRight.subarray(startIndex, startIndex + sampleCount));
    wasm.run(sampleCount);
    outputLeft.set(wasm.outLeft.subarray(0, sampleCount), startIndex);
    outputRight.set(wasm.outRight.subarray(0, sampleCount), startIndex);
    for (let k = 0; k < 12; k++) {
      delays[k][1] = places[1 + k];
      delays[k][2] = places[13 + k];
    }
    this.lp1 = wasm.numbers[10];
    this.lp2 = wasm.numbers[11];
    this.lp3 = wasm.numbers[12];
    this.excPhase = wasm.numbers[13];
    this.pDWrite = (blockStart + sampleCount) % pDLength;
    return;
  }
  const d0 = delays[0], d1 = delays[1], d2 = delays[2], d3 = delays[3];
  const d4 = delays[4], d5 = delays[5], d6 = delays[6], d7 = delays[7];
  const d8 = delays[8], d9 = delays[9], d10 = delays[10], d11 = delays[11];
  const L0 = d0[0], L1 = d1[0], L2 = d2[0], L3 = d3[0], L4 = d4[0], L5 = d5[0];
  const L6 = d6[0], L7 = d7[0], L8 = d8[0], L9 = d9[0], L10 = d10[0], L11 = d11[0];
  const M0 = d0[3], M1 = d1[3], M2 = d2[3], M3 = d3[3], M4 = d4[3], M5 = d5[3];
  const M6 = d6[3], M7 = d7[3], M8 = d8[3], M9 = d9[3], M10 = d10[3], M11 = d11[3];
  // Write and read places of each line.
  let w0 = d0[1], w1 = d1[1], w2 = d2[1], w3 = d3[1], w4 = d4[1], w5 = d5[1];
  let w6 = d6[1], w7 = d7[1], w8 = d8[1], w9 = d9[1], w10 = d10[1], w11 = d11[1];
  let r0 = d0[2], r1 = d1[2], r2 = d2[2], r3 = d3[2], r4 = d4[2], r5 = d5[2];
  let r6 = d6[2], r7 = d7[2], r8 = d8[2], r9 = d9[2], r10 = d10[2], r11 = d11[2];
  const t0 = taps[0], t1 = taps[1], t2 = taps[2], t3 = taps[3], t4 = taps[4], t5 = taps[5], t6 = taps[6];
  const t7 = taps[7], t8 = taps[8], t9 = taps[9], t10 = taps[10], t11 = taps[11], t12 = taps[12], t13 = taps[13];
  let { lp1, lp2, lp3 } = this;
  for (let i = 0; i < sampleCount; i++) {
    lp1 += preLPF * (pDelay[pRead] - lp1);
    pRead = pRead + 1 === pDLength ? 0 : pRead + 1;
    let pre = (L0[w0] = lp1 - fi * L0[r0]);
    pre = (L1[w1] = fi * (pre - L1[r1]) + L0[r0]);
    pre = (L2[w2] = fi * pre + L1[r1] - si * L2[r2]);
    pre = (L3[w3] = si * (pre - L3[r3]) + L2[r2]);
    const split = si * pre + L3[r3];
    const exc = ed * (1 + cos1);
    const exc2 = ed * (1 + sin2);
    const tap4 = cubic(L4, r4, M4, exc);
    let temp = (L4[w4] = split + dc * L11[r11] + ft * tap4);
    L5[w5] = (readOnce4 ? tap4 : cubic(L4, r4, M4, exc)) - ft * temp;
    lp2 += dp * (L5[r5] - lp2);
    temp = (L6[w6] = dc * lp2 - st * L6[r6]);
    L7[w7] = L6[r6] + st * temp;
    const tap8 = cubic(L8, r8, M8, exc2);
    temp = (L8[w8] = split + dc * L7[r7] + ft * tap8);
    L9[w9] = (readOnce8 ? tap8 : cubic(L8, r8, M8, exc2)) - ft * temp;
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
    const nextCos1 = cos1 * stepC1 - sin1 * stepS1;
    sin1 = sin1 * stepC1 + cos1 * stepS1;
    cos1 = nextCos1;
    const nextCos2 = cos2 * stepC2 - sin2 * stepS2;
    sin2 = sin2 * stepC2 + cos2 * stepS2;
    cos2 = nextCos2;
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
  d0[1] = w0; d1[1] = w1; d2[1] = w2; d3[1] = w3; d4[1] = w4; d5[1] = w5;
  d6[1] = w6; d7[1] = w7; d8[1] = w8; d9[1] = w9; d10[1] = w10; d11[1] = w11;
  d0[2] = r0; d1[2] = r1; d2[2] = r2; d3[2] = r3; d4[2] = r4; d5[2] = r5;
  d6[2] = r6; d7[2] = r7; d8[2] = r8; d9[2] = r9; d10[2] = r10; d11[2] = r11;
  this.lp1 = lp1;
  this.lp2 = lp2;
  this.lp3 = lp3;
  this.excPhase = excPhase;
  this.pDWrite = (blockStart + sampleCount) % pDLength;
}
