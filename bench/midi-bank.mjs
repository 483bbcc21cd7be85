// The built-in bank at several Vorbis qualities against Debian's
// FluidR3Mono_GM.sf3 it is made from: the energy each octave band loses
// (over every sample of the bank, and in the sample that loses most), the
// bank's size and the page's size with it. A benchmark, not a test.
//
//   node bench/midi-bank.mjs [QUALITY ...]   (Vorbis qualities, -0.1 to 1; default 0 0.1 0.2 0.3 0.4)
//
// Each bank is made by web/midi/build-bank.mjs, as the build makes it; the
// page's size is today's page with its bank's base64 swapped for this one's.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { openBank } from '../web/midi/song.js';
import { bandPowers } from './audio-measures.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = process.env.WMDSPLIT_BANK_SOURCE ?? '/usr/share/sounds/sf3/FluidR3Mono_GM.sf3';
const webBuild = process.env.WMDSPLIT_WEB_BUILD ?? path.join(here, '../build/web');
const qualities = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [0, 0.1, 0.2, 0.3, 0.4];
// Octave bands centred from 63 Hz to 16 kHz.
const CENTRES = [63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000];
const EDGES = [...CENTRES.map((c) => c / Math.SQRT2), 16000 * Math.SQRT2];

if (!fs.existsSync(source)) throw new Error(`${source} is missing (Debian package fluidr3mono-gm-soundfont)`);
function open(file) {
  const bytes = fs.readFileSync(file);
  return openBank(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
}

// Every sample's power in each octave band whose centre is below its Nyquist
// frequency (null above it), by name.
function bands(bank) {
  const out = new Map();
  for (const sample of bank.samples) {
    const data = sample.getAudioData();
    const rate = sample.sampleRate;
    const power = bandPowers(data, 0, data.length, EDGES, rate);
    // A band counts up to the Nyquist frequency where its centre is below it.
    const bandsOf = [...power].map((p, b) => (CENTRES[b] < rate / 2 ? p : null));
    bandsOf.top = rate >= 40000 ? bandPowers(data, 0, data.length, [16000, 20000], rate)[0] : null;
    out.set(sample.name, bandsOf);
  }
  return out;
}

const reference = bands(await open(source));
const page = path.join(webBuild, 'wmdsplit.html');
const builtBank = fs.existsSync(path.join(webBuild, 'web/bank'))
  ? fs.readdirSync(path.join(webBuild, 'web/bank')).find((f) => f.endsWith('.sf3')) : null;
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-bank-'));
const base64 = (n) => 4 * Math.ceil(n / 3);
try {
  console.log(`bank: ${path.basename(source)}, ${reference.size} samples; octave bands ${CENTRES.join(', ')} Hz`);
  console.log('| quality | bank MB | page MB | loss over the bank, dB, by band | worst sample\'s loss, dB, by band (bands with 1 % of its sound) | samples losing more than 3 dB in a band |');
  console.log('|---|---|---|---|---|---|');
  for (const quality of qualities) {
    const out = path.join(dir, `q${quality}.sf3`);
    const run = spawnSync('node', [path.join(here, '../web/midi/build-bank.mjs'), source, String(quality), out], { stdio: ['ignore', 'ignore', 'inherit'] });
    if (run.status !== 0) throw new Error(`build-bank failed at quality ${quality}`);
    const made = bands(await open(out));
    const total = CENTRES.map(() => [0, 0]);
    const worst = CENTRES.map(() => 0);
    // Samples that lose more than 3 dB in a band holding at least 1 % of
    // their sound.
    const over = new Map();
    for (const [name, want] of reference) {
      const got = made.get(name);
      if (!got) continue;
      const all = want.reduce((sum, v) => sum + (v ?? 0), 0);
      want.forEach((p, b) => {
        if (p === null || got[b] === null) return;
        total[b][0] += p;
        total[b][1] += got[b];
        if (p < 0.01 * all) return;
        const loss = 10 * Math.log10(p / Math.max(got[b], 1e-30));
        worst[b] = Math.max(worst[b], loss);
        if (loss > 3) over.set(name, `${name} ${CENTRES[b]} Hz ${loss.toFixed(1)} dB`);
      });
    }
    const bytes = fs.statSync(out).size;
    const pageBytes = fs.existsSync(page) && builtBank
      ? fs.statSync(page).size - base64(fs.statSync(path.join(webBuild, 'web/bank', builtBank)).size) + base64(bytes) : NaN;
    const loss = total.map(([p, g]) => (10 * Math.log10(p / g)).toFixed(1));
    // The top of the range on its own, where Vorbis cuts first.
    let [topWant, topGot] = [0, 0];
    for (const [name, want] of reference) {
      const got = made.get(name);
      if (got && want.top !== null && got.top !== null) {
        topWant += want.top;
        topGot += got.top;
      }
    }
    loss.push(`(16–20 kHz: ${(10 * Math.log10(topWant / topGot)).toFixed(1)})`);
    console.log(`| ${quality} | ${(bytes / 1e6).toFixed(2)} | ${(pageBytes / 1e6).toFixed(2)} | ${loss.join(' / ')} | ${worst.map((w) => w.toFixed(1)).join(' / ')} | ${over.size}${over.size ? `: ${[...over.values()].slice(0, 5).join('; ')}` : ''} |`);
  }
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
