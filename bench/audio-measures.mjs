// Measures of sound for the benchmarks: integrated loudness (ITU-R
// BS.1770), and power in frequency bands by FFT.

// A biquad over one channel.
function biquad(x, [b0, b1, b2, a0, a1, a2]) {
  const y = new Float64Array(x.length);
  let x1 = 0; let x2 = 0; let y1 = 0; let y2 = 0;
  for (let i = 0; i < x.length; i++) {
    const v = (b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    x2 = x1; x1 = x[i]; y2 = y1; y1 = v;
    y[i] = v;
  }
  return y;
}

// BS.1770's K-weighting at any rate: its shelf and its high-pass, from the
// analogue prototypes.
function kWeighting(rate) {
  const shelf = (() => {
    const A = 10 ** (3.99984385397 / 40);
    const w = (2 * Math.PI * 1681.97445095) / rate;
    const alpha = Math.sin(w) / (2 * 0.7071752369554193);
    const c = Math.cos(w);
    const s = 2 * Math.sqrt(A) * alpha;
    return [A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
      (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s];
  })();
  const highPass = (() => {
    const w = (2 * Math.PI * 38.1354709) / rate;
    const alpha = Math.sin(w) / (2 * 0.5003270373253953);
    const c = Math.cos(w);
    return [(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha];
  })();
  return (x) => biquad(biquad(x, shelf), highPass);
}

// Integrated loudness in LUFS: 400 ms blocks overlapping by 75 %, gated at
// -70 LUFS and then 10 LU below the mean.
export function loudness(left, right, rate) {
  const weigh = kWeighting(rate);
  const l = weigh(left);
  const r = weigh(right);
  const size = Math.round(0.4 * rate);
  const hop = Math.round(0.1 * rate);
  const powers = [];
  for (let at = 0; at + size <= l.length; at += hop) {
    let sum = 0;
    for (let i = at; i < at + size; i++) sum += l[i] * l[i] + r[i] * r[i];
    powers.push(sum / size);
  }
  const lufs = (p) => -0.691 + 10 * Math.log10(p);
  const mean = (ps) => ps.reduce((a, b) => a + b, 0) / ps.length;
  const loud = powers.filter((p) => lufs(p) > -70);
  if (!loud.length) return -Infinity;
  const gate = lufs(mean(loud)) - 10;
  const kept = loud.filter((p) => lufs(p) > gate);
  return lufs(mean(kept));
}

// In place, radix 2.
function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let len = 2; len <= n; len <<= 1) {
    const angle = (-2 * Math.PI) / len;
    const wr = Math.cos(angle);
    const wi = Math.sin(angle);
    for (let i = 0; i < n; i += len) {
      let cr = 1; let ci = 0;
      for (let k = 0; k < len / 2; k++) {
        const a = i + k; const b = a + len / 2;
        const tr = re[b] * cr - im[b] * ci;
        const ti = re[b] * ci + im[b] * cr;
        re[b] = re[a] - tr; im[b] = im[a] - ti;
        re[a] += tr; im[a] += ti;
        [cr, ci] = [cr * wr - ci * wi, cr * wi + ci * wr];
      }
    }
  }
}

const FFT = 8192;
const hann = Float64Array.from({ length: FFT }, (_, i) => 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / FFT));

// Power in each of `edges`' bands (Hz), of the mono mix from `at`,
// averaged over the windows that fit in `length` samples.
export function bandPowers(mono, at, length, edges, rate) {
  const power = new Float64Array(FFT / 2);
  let windows = 0;
  for (let from = at; from + FFT <= at + length && from + FFT <= mono.length; from += FFT / 2, windows++) {
    const re = new Float64Array(FFT);
    const im = new Float64Array(FFT);
    for (let i = 0; i < FFT; i++) re[i] = mono[from + i] * hann[i];
    fft(re, im);
    for (let k = 0; k < FFT / 2; k++) power[k] += re[k] * re[k] + im[k] * im[k];
  }
  const bands = new Float64Array(edges.length - 1);
  for (let b = 0; b + 1 < edges.length; b++) {
    const lo = Math.ceil((edges[b] * FFT) / rate);
    const hi = Math.min(FFT / 2, Math.ceil((edges[b + 1] * FFT) / rate));
    for (let k = lo; k < hi; k++) bands[b] += power[k];
    bands[b] /= Math.max(1, windows);
  }
  return bands;
}
