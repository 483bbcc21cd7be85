// Where the MIDI render's time goes, per function: the page's synthesizer
// code (web/midi/song.js with the built-in bank and the web build's voice
// kernel) profiled in V8, the engine of chromium, through node's
// inspector; or, with --firefox, the page's own
// render in firefox-esr through the Gecko profiler, each render of the
// files apart (the first in a worker, and the later ones). A tool for
// finding the hot paths, not a benchmark with targets; nothing of the
// songs is kept.
//
//   node bench/midi-profile.mjs [--firefox] [--renders N] [--top N] [FILE.mid ...]
// Without files it takes the General MIDI piece of bench/midi.mjs, 20 s of
// it. WMDSPLIT_WEB_BUILD names the web build (its bank and voice kernel,
// and its page for --firefox). The page's worker is minified, so Firefox
// names its functions as the bundle does.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { fileURLToPath } from 'node:url';

import { webBuild } from '../web/support/tool.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at < 0 ? fallback : Number(args.splice(at, 2)[1]);
};
const firefox = args.includes('--firefox') && args.splice(args.indexOf('--firefox'), 1);
const renders = option('--renders', 3);
const top = option('--top', 25);
const files = args;
if (files.length === 0) {
  const { generalMidiSong } = await import('../web/support/midi.mjs');
  const piece = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-midi-profile-')), 'piece.mid');
  fs.writeFileSync(piece, generalMidiSong(20));
  files.push(piece);
  process.on('exit', () => fs.rmSync(path.dirname(piece), { recursive: true, force: true }));
}
const bankDir = path.join(webBuild, 'web/bank');
const bankFile = path.join(bankDir, fs.readdirSync(bankDir).find((f) => f.endsWith('.sf3')));

// The largest counts of a Map as lines of percentages of total.
function table(title, counts, total) {
  console.log(`${title} (${total} samples)`);
  for (const [name, n] of [...counts].sort((a, b) => b[1] - a[1]).slice(0, top)) {
    console.log(`  ${((100 * n) / total).toFixed(1).padStart(5)} %  ${name}`);
  }
}

async function inV8() {
  const { Session } = await import('node:inspector/promises');
  const { openBank, Song } = await import('../web/midi/song.js');
  // The voices' loops in WebAssembly, as the page's worker has them.
  (await import('../web/midi/fast-voice.js')).useVoiceKernel(fs.readFileSync(path.join(webBuild, 'web/voice-kernel.wasm')));
  const bytes = fs.readFileSync(bankFile);
  const bank = await openBank(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  const session = new Session();
  session.connect();
  await session.post('Profiler.enable');
  await session.post('Profiler.setSamplingInterval', { interval: 250 });
  await session.post('Profiler.start');
  let audio = 0;
  const t0 = performance.now();
  const left = new Float32Array(16384);
  const right = new Float32Array(16384);
  for (const file of files) {
    const song = new Song(bank, new Uint8Array(fs.readFileSync(file)), { sampleRate: 44100 });
    await song.ready;
    for (let n; (n = song.render(left, right, left.length)) > 0;) {
      audio += n / 44100;
      left.fill(0);
      right.fill(0);
    }
  }
  const seconds = (performance.now() - t0) / 1000;
  const { profile } = await session.post('Profiler.stop');
  session.disconnect();
  const ticks = new Map(profile.samples.map((id) => [id, 0]));
  for (const id of profile.samples) ticks.set(id, ticks.get(id) + 1);
  const functions = new Map();
  const lines = new Map();
  const sources = new Map();
  const text = (url, line) => {
    if (!url.startsWith('file:')) return '';
    if (!sources.has(url)) sources.set(url, fs.readFileSync(fileURLToPath(url), 'utf8').split('\n'));
    return sources.get(url)[line - 1]?.trim().slice(0, 80) ?? '';
  };
  let total = 0;
  for (const node of profile.nodes) {
    const n = ticks.get(node.id) ?? 0;
    if (n === 0) continue;
    const { functionName, url } = node.callFrame;
    const where = `${path.basename(url) || '(native)'}`;
    const name = `${functionName || '(anonymous)'} ${where}:${node.callFrame.lineNumber + 1}`;
    functions.set(name, (functions.get(name) ?? 0) + n);
    for (const { line, ticks: t } of node.positionTicks ?? []) {
      const key = `${where}:${line}  ${text(url, line)}`;
      lines.set(key, (lines.get(key) ?? 0) + t);
    }
    total += n;
  }
  console.log(`V8 ${process.versions.v8} (node ${process.version}): ${audio.toFixed(1)} s of sound in ${seconds.toFixed(1)} s, ${(audio / seconds).toFixed(1)} x real time`);
  table('self time by function', functions, total);
  table('self time by line', lines, [...lines.values()].reduce((a, b) => a + b, 0));
}

async function inFirefox() {
  const { mlk } = await import('../web/support/archives.mjs');
  const { launchFirefox, serveModule } = await import('../web/support/browser.mjs');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-midi-profile-'));
  const output = path.join(dir, 'profile.json');
  const server = await serveModule();
  // The Gecko profiler, from the browser's start, on the workers' threads;
  // its profile is written when the browser closes.
  Object.assign(process.env, {
    MOZ_PROFILER_STARTUP: '1',
    MOZ_PROFILER_STARTUP_INTERVAL: '1',
    MOZ_PROFILER_STARTUP_ENTRIES: '100000000',
    MOZ_PROFILER_STARTUP_FEATURES: 'js,stackwalk',
    MOZ_PROFILER_STARTUP_FILTERS: 'DOM Worker',
    MOZ_PROFILER_SHUTDOWN: output,
  });
  const { browser, close } = await launchFirefox();
  const spans = [];
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => document.title === 'ready');
    const archive = mlk(files.map((f) => ({ data: fs.readFileSync(f) }))).bytes;
    await page.evaluate(async (b64) => {
      const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      window.music = await window.wmd.openArchive(new File([data], 'MUSIC.MLK'));
    }, Buffer.from(archive).toString('base64'));
    for (let k = 0; k < files.length; k++) {
      for (let i = 0; i < renders; i++) {
        const got = await page.evaluate(async (k) => {
          const start = performance.timeOrigin + performance.now();
          const size = (await window.music.render(k)).size;
          return { start, end: performance.timeOrigin + performance.now(), size };
        }, k);
        const audio = (got.size - 44) / 4 / 44100;
        const label = `${path.basename(files[k])}, render ${i + 1}`;
        console.log(`${label}: ${audio.toFixed(1)} s of sound in ${((got.end - got.start) / 1000).toFixed(1)} s, ${((audio * 1000) / (got.end - got.start)).toFixed(1)} x real time`);
        spans.push({ label, ...got });
      }
    }
  } finally {
    await close();
    await server.close();
  }
  const profile = JSON.parse(fs.readFileSync(output, 'utf8'));
  fs.rmSync(dir, { recursive: true, force: true });
  // Samples of the workers' threads that fall in each render, by the
  // innermost JS function on their stack (native code counts for the
  // function that called it; samples with none, the idle ones, are left
  // out).
  for (const span of spans) {
    const counts = new Map();
    let total = 0;
    for (const { meta, threads } of profile.processes ?? []) for (const thread of threads) {
      const { samples, stackTable, frameTable, stringTable } = thread;
      const [S, T, F] = [samples.schema, stackTable.schema, frameTable.schema];
      for (const sample of samples.data) {
        const at = meta.startTime + sample[S.time];
        if (sample[S.stack] == null || at < span.start || at > span.end) continue;
        let stack = sample[S.stack];
        let frame;
        let name;
        for (; stack != null; stack = stackTable.data[stack][T.prefix]) {
          frame = frameTable.data[stackTable.data[stack][T.frame]];
          name = stringTable[frame[F.location]];
          if (!/^0x[0-9a-f]+$/.test(name)) break;
        }
        // A worker waiting for work is idle.
        if (stack == null || /WaitForWorkerEvents/.test(name)) continue;
        name = name.replace(/\((blob|https?):[^)]*\)/, '').trim();
        const kind = stringTable[frame[F.implementation]] ?? (frame[F.line] == null ? 'native' : 'interpreter');
        const key = `${name} [${kind}]`;
        counts.set(key, (counts.get(key) ?? 0) + 1);
        total++;
      }
    }
    table(`${span.label}: self time by function`, counts, total);
  }
}

await (firefox ? inFirefox() : inV8());
