// The synthesizer's worker: holds one sound bank, renders MIDI files to
// WAVE for the module's render(), and feeds live playback a block of
// samples at a time, as far ahead as the page asks.
import { voiceKernelBase64 } from 'wmdsplit:voice-kernel';
import { useVoiceKernel } from './fast-voice.js';
import { bankInfo, BankError, openBank, Song } from './song.js';
import { errorMessage } from '../workers/messages.js';
import { serve } from '../workers/serve.js';
import { SYNTH_OPERATIONS } from './synth-operations.js';
import { pcm16, waveFile } from './wave.js';

// Work is done in steps of this many frames, between which messages come in.
const STEP = 16384;
// The first block of live playback is short, so that sound starts soon.
const FIRST_LIVE = 2048;
const LIVE = 4096;

let bank = null;
try {
  useVoiceKernel(Uint8Array.from(atob(voiceKernelBase64), (c) => c.charCodeAt(0)));
} catch {
  // A browser without WebAssembly's SIMD renders the voices in JavaScript,
  // to the same samples.
}

// A turn of the event loop without the clamping that nested timeouts get.
const turns = new MessageChannel();
const resumes = [];
turns.port1.onmessage = () => resumes.shift()?.();
const breather = () => new Promise((resolve) => {
  resumes.push(resolve);
  turns.port2.postMessage(0);
});
let stream = null;

async function setBank(blob) {
  bank = null;
  bank = await openBank(await blob.arrayBuffer());
  return bankInfo(bank);
}

function needBank() {
  if (!bank) throw new BankError('no bank loaded');
  return bank;
}

// Renders the whole file, its loops and its tail, to a WAVE file and its
// CRC; progress as fractions of the frames expected.
async function render({ midi, sampleRate, loops }, report) {
  const song = new Song(needBank(), new Uint8Array(midi), { sampleRate, loops });
  await song.ready;
  const { duration, loopStart } = song.facts;
  const expected = Math.ceil((duration + loops * (duration - (loopStart ?? 0))) * sampleRate);
  const left = new Float32Array(STEP);
  const right = new Float32Array(STEP);
  const blocks = [];
  let frames = 0;
  for (;;) {
    left.fill(0);
    right.fill(0);
    const n = song.render(left, right, STEP);
    if (n === 0) break;
    blocks.push(pcm16(left, right, n));
    frames += n;
    report({ fraction: Math.min(1, frames / Math.max(1, expected)), seconds: frames / sampleRate });
    // Lets other requests in between the steps.
    await breather();
  }
  for (let cut = song.trailingSilence; cut > 0 && blocks.length;) {
    const last = blocks.at(-1);
    const keep = Math.max(0, last.length / 2 - cut);
    cut -= last.length / 2 - keep;
    if (keep === 0) blocks.pop();
    else blocks[blocks.length - 1] = last.subarray(0, keep * 2);
  }
  return waveFile(blocks, sampleRate);
}

// Live playback: blocks go out as long as fewer frames than wanted have.
async function startStream({ stream: id, midi, sampleRate, loops, time }) {
  stream = null;
  const song = new Song(needBank(), new Uint8Array(midi), { sampleRate, loops });
  await song.ready;
  if (time > 0) song.seek(time);
  stream = { id, song, sent: 0, wanted: 0, pumping: false };
  return { duration: song.facts.duration };
}

function pump() {
  const s = stream;
  if (!s || s.pumping || s.song.done || s.sent >= s.wanted) return;
  s.pumping = true;
  const size = s.sent === 0 ? FIRST_LIVE : LIVE;
  const left = new Float32Array(size);
  const right = new Float32Array(size);
  const time = s.song.time;
  let n;
  try {
    n = s.song.render(left, right, size);
  } catch (error) {
    // The stream ends here; the page hears why.
    stream = null;
    worker.tell('failure', { stream: s.id, error: errorMessage(error) });
    return;
  }
  s.sent += n;
  worker.tell('block', { stream: s.id, chunk: { left, right, frames: n, time, last: s.song.done } }, [left.buffer, right.buffer]);
  breather().then(() => {
    s.pumping = false;
    if (stream === s) pump();
  });
}

const worker = serve('synthesizer', SYNTH_OPERATIONS, {
  bank: ({ blob }) => setBank(blob),
  render,
  start: startStream,
  want(m) {
    if (stream?.id === m.stream) {
      stream.wanted = Math.max(stream.wanted, m.frames);
      pump();
    }
  },
  loops(m) {
    if (stream?.id === m.stream) stream.song.loops = m.count;
  },
  halt() {
    stream = null;
  },
});
