// Real songs through the page's synthesizer code (web/midi/song.js, in
// node: the same code and the same samples as in every browser) and
// through FluidSynth with the same bank, compared as a listener would:
// duration, onset offset, integrated loudness (ITU-R BS.1770, gated),
// peak, clipped samples and the per-second spectral correlation. A
// benchmark, not a test: the songs come from Debian packages of free games
// and music installed on the machine, and nothing of them is kept.
//
//   node bench/midi-songs.mjs [--jobs N] [--bank FILE] [--limit N] [FILE.mid ...]
//
// Without files it takes every MIDI file of openttd-openmsx, freedink-data,
// planetblupi-music-midi and mma's examples, and the MIDI lumps of
// freedoom's WADs. The bank is the page's built-in one from the web build.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { isMainThread, parentPort, Worker, workerData } from 'node:worker_threads';

import { bandPowers, loudness } from './audio-measures.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const RATE = 44100;

// Third-octave band edges from 40 Hz to 16 kHz.
const THIRDS = Array.from({ length: 27 }, (_, i) => 40 * 2 ** (i / 3));
function correlation(a, b) {
  const n = a.length;
  const ma = a.reduce((s, v) => s + v, 0) / n;
  const mb = b.reduce((s, v) => s + v, 0) / n;
  let ab = 0; let aa = 0; let bb = 0;
  for (let i = 0; i < n; i++) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  }
  return aa && bb ? ab / Math.sqrt(aa * bb) : 1;
}

// The median over the seconds where both sound of the correlation of their
// third-octave spectra in dB.
function spectralCorrelation(monoA, monoB, shift) {
  const values = [];
  const seconds = Math.floor(Math.min(monoA.length, monoB.length - shift) / RATE);
  for (let s = 0; s < seconds; s++) {
    const a = bandPowers(monoA, s * RATE, RATE, THIRDS, RATE);
    const b = bandPowers(monoB, s * RATE + shift, RATE, THIRDS, RATE);
    if (a.reduce((x, y) => x + y, 0) < 1e-3 || b.reduce((x, y) => x + y, 0) < 1e-3) continue;
    values.push(correlation([...a].map((p) => 10 * Math.log10(p + 1e-12)), [...b].map((p) => 10 * Math.log10(p + 1e-12))));
  }
  values.sort((x, y) => x - y);
  return values.length ? values[values.length >> 1] : NaN;
}

// The lag (in samples, B against A) that best lines up the rises of their
// energy in 1 ms steps, over the first 30 s, within 100 ms either way.
function onsetOffset(monoA, monoB) {
  const step = Math.round(RATE / 1000);
  const rises = (mono) => {
    const steps = Math.min(30000, Math.floor(mono.length / step));
    const energy = new Float64Array(steps);
    for (let s = 0; s < steps; s++) for (let i = s * step; i < (s + 1) * step; i++) energy[s] += mono[i] * mono[i];
    return energy.map((e, s) => Math.max(0, Math.sqrt(e) - (s ? Math.sqrt(energy[s - 1]) : 0)));
  };
  const a = rises(monoA);
  const b = rises(monoB);
  let best = 0;
  let bestLag = 0;
  for (let lag = -100; lag <= 100; lag++) {
    let sum = 0;
    for (let s = Math.max(0, -lag); s < a.length && s + lag < b.length; s++) sum += a[s] * b[s + lag];
    if (sum > best) { best = sum; bestLag = lag; }
  }
  return bestLag;
}

function facts(left, right) {
  let peak = 0;
  let clipped = 0;
  for (const x of [left, right]) {
    for (let i = 0; i < x.length; i++) {
      const v = Math.abs(x[i]);
      if (v > peak) peak = v;
      if (v >= 32767 / 32768) clipped++;
    }
  }
  return { seconds: left.length / RATE, lufs: loudness(left, right, RATE), peak: 20 * Math.log10(peak || 1e-9), clipped };
}

// --- The renders ----------------------------------------------------------

async function renderOurs(bankBytes, midi) {
  const { openBank, Song } = await import('../web/midi/song.js');
  const { pcm16 } = await import('../web/midi/wave.js');
  // The voices' loops in WebAssembly, as the page's worker has them.
  (await import('../web/midi/fast-voice.js')).useVoiceKernel(fs.readFileSync(path.join(process.env.WMDSPLIT_WEB_BUILD ?? path.join(here, '../build/web'), 'web/voice-kernel.wasm')));
  const bank = await openBank(bankBytes.buffer.slice(bankBytes.byteOffset, bankBytes.byteOffset + bankBytes.length));
  const song = new Song(bank, midi, { sampleRate: RATE, loops: 0 });
  await song.ready;
  const step = 16384;
  const l = new Float32Array(step);
  const r = new Float32Array(step);
  const blocks = [];
  const t0 = performance.now();
  for (;;) {
    l.fill(0);
    r.fill(0);
    const n = song.render(l, r, step);
    if (n === 0) break;
    blocks.push(pcm16(l, r, n));
  }
  const ms = performance.now() - t0;
  const frames = blocks.reduce((n, b) => n + b.length / 2, 0) - song.trailingSilence;
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  let at = 0;
  for (const b of blocks) {
    for (let i = 0; i < b.length / 2 && at < frames; i++, at++) {
      left[at] = b[2 * i] / 32768;
      right[at] = b[2 * i + 1] / 32768;
    }
  }
  return { left, right, ms, facts: song.facts };
}

function renderFluid(bankPath, midiPath, dir) {
  const out = path.join(dir, `${path.basename(midiPath)}.fluid.raw`);
  const t0 = performance.now();
  const run = spawnSync('fluidsynth', ['-ni', '-q', '-r', String(RATE), '-T', 'raw', '-O', 's16', '-E', 'little', '-F', out, bankPath, midiPath], { stdio: ['ignore', 'ignore', 'pipe'] });
  const ms = performance.now() - t0;
  if (run.status !== 0) throw new Error(`fluidsynth failed on ${midiPath}: ${run.stderr}`);
  const raw = fs.readFileSync(out);
  fs.rmSync(out);
  const samples = new Int16Array(raw.buffer, raw.byteOffset, raw.length / 2);
  const frames = samples.length / 2;
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  for (let i = 0; i < frames; i++) {
    left[i] = samples[2 * i] / 32768;
    right[i] = samples[2 * i + 1] / 32768;
  }
  return { left, right, ms };
}

async function measure({ file, bank, dir }) {
  const midi = new Uint8Array(fs.readFileSync(file));
  const ours = await renderOurs(new Uint8Array(fs.readFileSync(bank)), midi);
  const fluid = renderFluid(bank, file, dir);
  const mono = (x) => x.left.map((v, i) => (v + x.right[i]) / 2);
  const [a, b] = [mono(ours), mono(fluid)];
  const lag = onsetOffset(a, b);
  const { events, duration, endTick } = ours.facts;
  const lastEvent = events.length ? events.at(-1).seconds : 0;
  return {
    file,
    music: duration,
    // How much of the music lies after the last channel event.
    rest: duration - lastEvent,
    endTick,
    ours: { ...facts(ours.left, ours.right), ms: ours.ms },
    fluid: { ...facts(fluid.left, fluid.right), ms: fluid.ms },
    onsetMs: lag,
    spectrum: spectralCorrelation(a, b, Math.max(0, lag * Math.round(RATE / 1000))),
  };
}

if (!isMainThread) {
  parentPort.on('message', async (job) => {
    try {
      parentPort.postMessage({ row: await measure({ ...workerData, file: job }) });
    } catch (error) {
      parentPort.postMessage({ error: `${job}: ${error.message}` });
    }
  });
} else {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    if (at < 0) return fallback;
    const [, value] = args.splice(at, 2);
    return value;
  };
  const jobs = Number(option('--jobs', Math.max(1, Math.min(6, os.cpus().length - 1))));
  const limit = Number(option('--limit', Infinity));
  const webBuild = process.env.WMDSPLIT_WEB_BUILD ?? path.join(here, '../build/web');
  const bankDir = path.join(webBuild, 'web/bank');
  const bank = option('--bank', fs.existsSync(bankDir) ? path.join(bankDir, fs.readdirSync(bankDir).find((f) => f.endsWith('.sf3'))) : '');
  if (!fs.existsSync(bank)) throw new Error('no bank: build the web preset, or name one with --bank');
  if (spawnSync('fluidsynth', ['--version']).status !== 0) throw new Error('fluidsynth is missing (Debian package fluidsynth)');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-songs-'));
  try {
    let files = args;
    if (!files.length) files = [...installedSongs(), ...freedoomSongs(dir)];
    files = files.slice(0, limit);
    if (!files.length) throw new Error('no songs: install openttd-openmsx, freedink-data, planetblupi-music-midi, mma or freedoom');
    console.error(`${files.length} songs, ${jobs} at once, bank ${path.basename(bank)}`);
    const rows = [];
    await new Promise((resolve) => {
      let next = 0;
      let running = 0;
      const workers = Array.from({ length: Math.min(jobs, files.length) }, () => new Worker(fileURLToPath(import.meta.url), { workerData: { bank, dir } }));
      const feed = (worker) => {
        if (next >= files.length) {
          worker.terminate();
          if (--running === 0) resolve();
          return;
        }
        worker.postMessage(files[next++]);
      };
      for (const worker of workers) {
        running++;
        worker.on('message', (m) => {
          if (m.error) console.error(m.error); else rows.push(m.row);
          process.stderr.write(`\r${rows.length}/${files.length}`);
          feed(worker);
        });
        feed(worker);
      }
    });
    console.error('');
    report(rows.sort((x, y) => (x.file < y.file ? -1 : 1)));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function installedSongs() {
  const roots = ['/usr/share/games/openttd/baseset/openmsx', '/usr/share/games/dink', '/usr/share/games/planetblupi', '/usr/share/planetblupi', '/usr/share/doc/mma/examples'];
  const found = [];
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else if (/\.midi?$/i.test(e.name)) found.push(p);
    }
  };
  for (const root of roots) if (fs.existsSync(root)) walk(root);
  return found.sort();
}

// The lumps of freedoom's WADs that are MIDI files, written out.
function freedoomSongs(dir) {
  const out = [];
  for (const wad of ['/usr/share/games/doom/freedoom1.wad', '/usr/share/games/doom/freedoom2.wad']) {
    if (!fs.existsSync(wad)) continue;
    const bytes = fs.readFileSync(wad);
    const count = bytes.readUInt32LE(4);
    const table = bytes.readUInt32LE(8);
    for (let i = 0; i < count; i++) {
      const at = table + 16 * i;
      const start = bytes.readUInt32LE(at);
      const size = bytes.readUInt32LE(at + 4);
      const name = bytes.toString('latin1', at + 8, at + 16).replace(/\0.*$/, '');
      if (size > 14 && bytes.toString('latin1', start, start + 4) === 'MThd') {
        const file = path.join(dir, `${path.basename(wad, '.wad')}-${name}.mid`);
        if (!fs.existsSync(file)) {
          fs.writeFileSync(file, bytes.subarray(start, start + size));
          out.push(file);
        }
      }
    }
  }
  return out;
}

function report(rows) {
  const f = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : String(v));
  console.log('| song | music s | rest after last event s | ours s | FluidSynth s | onset offset ms | ours LUFS | FluidSynth LUFS | ours peak dBFS | FluidSynth peak dBFS | ours clipped | FluidSynth clipped | spectral correlation |');
  console.log('|---|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const r of rows) {
    const name = r.file.replace(/^.*\/(openmsx|freedink|planetblupi|examples)\//, '$1/').replace(/^.*\/wmdsplit-songs-[^/]*\//, 'freedoom/');
    console.log(`| ${name} | ${f(r.music)} | ${f(r.rest, 2)} | ${f(r.ours.seconds)} | ${f(r.fluid.seconds)} | ${r.onsetMs} | ${f(r.ours.lufs)} | ${f(r.fluid.lufs)} | ${f(r.ours.peak, 2)} | ${f(r.fluid.peak, 2)} | ${r.ours.clipped} | ${r.fluid.clipped} | ${f(r.spectrum, 3)} |`);
  }
  const median = (xs) => [...xs].sort((x, y) => x - y)[xs.length >> 1];
  const diffs = rows.map((r) => r.ours.lufs - r.fluid.lufs).filter(Number.isFinite);
  const music = rows.reduce((s, r) => s + r.ours.seconds, 0);
  console.log('');
  console.log(`songs: ${rows.length}; clipped samples, ours: ${rows.reduce((s, r) => s + r.ours.clipped, 0)} (in ${rows.filter((r) => r.ours.clipped).length} songs); FluidSynth: ${rows.reduce((s, r) => s + r.fluid.clipped, 0)} (in ${rows.filter((r) => r.fluid.clipped).length} songs)`);
  console.log(`loudness, ours minus FluidSynth: median ${f(median(diffs))} LU, from ${f(Math.min(...diffs))} to ${f(Math.max(...diffs))}`);
  console.log(`onset offset: median ${median(rows.map((r) => r.onsetMs))} ms, from ${Math.min(...rows.map((r) => r.onsetMs))} to ${Math.max(...rows.map((r) => r.onsetMs))} ms`);
  console.log(`spectral correlation: median ${f(median(rows.map((r) => r.spectrum)), 3)}, lowest ${f(Math.min(...rows.map((r) => r.spectrum)), 3)}`);
  console.log(`songs with rest after the last channel event (now kept in every loop): ${rows.filter((r) => r.rest > 0.001).length}`);
  console.log(`render in node, one song at a time per thread: ours ${f(music / (rows.reduce((s, r) => s + r.ours.ms, 0) / 1000))} x real time, FluidSynth ${f(rows.reduce((s, r) => s + r.fluid.seconds, 0) / (rows.reduce((s, r) => s + r.fluid.ms, 0) / 1000))} x`);
}
