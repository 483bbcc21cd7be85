// A song as the synthesizer plays it, in node, through the square-wave bank
// the tests write and with the voices in WebAssembly, as the page plays it:
// no clipping however loud, loops to the End of Track with every pass on
// its own sample, seeks that keep what sounds, and the very samples that
// spessasynth_core gives on its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { InterpolationTypes, SpessaSynthProcessor } from 'spessasynth_core';

import { speedUpReverb } from '../midi/fast-reverb.js';
import { useVoiceKernel } from '../midi/fast-voice.js';
import { CEILING, Limiter } from '../midi/limiter.js';
import { openBank, Song } from '../midi/song.js';
import { pcm16 } from '../midi/wave.js';
import { controller, note, program, smf, sysex, tempo, track } from '../support/midi.mjs';
import { squareWaveBank } from '../support/soundfont.mjs';
import { mustExist, webBuild } from '../support/tool.mjs';

const q = 480;
const seconds = (ticks) => (ticks * 0.5) / q; // 120 a minute
let bank;
let kernel;

const bankOf = (bytes) => openBank(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));

before(async () => {
  bank = await bankOf(squareWaveBank());
  kernel = new WebAssembly.Module(fs.readFileSync(mustExist('the voice kernel', path.join(webBuild, 'web/voice-kernel.wasm'))));
  useVoiceKernel(kernel);
});

// The whole song as one channel of samples (left), and its right.
async function play(bytes, { sampleRate = 44100, loops = 0, seek, limit = Infinity, with: soundBank = bank, setup } = {}) {
  const song = new Song(soundBank, bytes, { sampleRate, loops });
  await song.ready;
  setup?.(song);
  if (seek !== undefined) song.seek(seek);
  const left = [];
  const right = [];
  const l = new Float32Array(4096);
  const r = new Float32Array(4096);
  while (left.length < limit) {
    l.fill(0);
    r.fill(0);
    const n = song.render(l, r, 4096);
    if (n === 0) break;
    left.push(...l.subarray(0, n));
    right.push(...r.subarray(0, n));
  }
  return { left: Float32Array.from(left), right: Float32Array.from(right), song };
}

// The first frame from `from` on where the sound passes a tenth of a
// percent of full scale.
function onset(samples, from) {
  for (let i = Math.max(0, Math.floor(from)); i < samples.length; i++) if (Math.abs(samples[i]) > 0.005) return i;
  return -1;
}

function rms(samples) {
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / Math.max(1, samples.length));
}

test('the limiter lets quiet sound through untouched and keeps loud sound below full scale without a jump', () => {
  const rate = 44100;
  const cases = [
    // A sine at half scale: the same samples, one look-ahead later.
    { level: 0.5, over: false },
    // A sine at four times full scale between two quiet stretches.
    { level: 4, over: true },
  ];
  for (const { level, over } of cases) {
    const limiter = new Limiter(rate);
    const frames = rate;
    const input = new Float32Array(frames);
    for (let i = 0; i < frames; i++) input[i] = (i > rate / 4 && i < rate / 2 ? level : 0.3) * Math.sin((2 * Math.PI * 440 * i) / rate);
    const left = input.slice();
    const right = input.slice();
    limiter.process(left, right, frames);
    const { delay } = limiter;
    let peak = 0;
    let step = 0;
    for (let i = delay + 1; i < frames; i++) {
      peak = Math.max(peak, Math.abs(left[i]));
      // The gain applied, where the input is large enough to tell it.
      const x = input[i - delay];
      const y = input[i - delay - 1];
      if (Math.abs(x) > 0.1 && Math.abs(y) > 0.1) step = Math.max(step, Math.abs(left[i] / x - left[i - 1] / y));
    }
    assert.deepEqual(right, left);
    if (!over) {
      assert.deepEqual(left.subarray(delay), input.subarray(0, frames - delay));
    } else {
      assert.ok(peak <= CEILING + 1e-6 && peak > 0.9 * CEILING, `peak ${peak}`);
      assert.ok(step < 0.1, `the gain moved by ${step} in one frame`);
    }
  }
});

test('a 16-channel fortissimo chord does not clip, and still sounds loud', async () => {
  const events = [];
  for (let channel = 0; channel < 16; channel++) {
    events.push(program(0, channel, 0), controller(0, channel, 7, 127), controller(0, channel, 11, 127));
    for (const key of [48, 52, 55, 60, 64, 67, 72, 76]) events.push(...note(0, 2 * q, channel, key, 127));
  }
  const { left, right } = await play(smf([track(events)]));
  const pcm = pcm16(left, right);
  let clipped = 0;
  let peak = 0;
  for (const s of pcm) {
    if (s >= 32767 || s <= -32767) clipped++;
    peak = Math.max(peak, Math.abs(s));
  }
  assert.equal(clipped, 0, `${clipped} samples at full scale`);
  assert.ok(peak > 0.9 * 32767, `peak ${peak}: the limiter took more than it needed`);
});

test('16-bit samples: the nearest step, halves up, clipped at full scale', () => {
  // 0.5 and -0.5 are the floats that land on a half step (16383.5).
  const cases = [
    [0, 0], [-0, 0], [1, 32767], [-1, -32767], [1.5, 32767], [-7, -32767], [NaN, 0], [1e-30, 0], [-1e-30, 0],
    [0.5, 16384], [-0.5, -16383], [Math.fround(0.75 / 32767), 1], [Math.fround(-0.75 / 32767), -1],
  ];
  const left = Float32Array.from(cases, ([x]) => x);
  const right = left.map((x) => -x);
  const pcm = pcm16(left, right);
  cases.forEach(([x, want], i) => {
    assert.equal(pcm[2 * i], want, `${x}`);
    assert.equal(pcm[2 * i + 1], Number.isNaN(x) ? 0 : Math.round(Math.max(-1, Math.min(1, -x)) * 32767) || 0, `${-x}, right`);
  });
  // Every float32 next to a half step, and many small and loud ones.
  const values = [];
  for (let k = -32767; k < 32767; k += 7) {
    const half = Math.fround((k + 0.5) / 32767);
    const below = new Float32Array([half]);
    new Uint32Array(below.buffer)[0] -= Math.sign(half) >= 0 ? 1 : -1;
    values.push(half, below[0]);
  }
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
  for (let i = 0; i < 20000; i++) values.push((random() - 0.5) * 2.4, (random() - 0.5) * 1e-3);
  const all = Float32Array.from(values);
  const got = pcm16(all, all);
  all.forEach((x, i) => assert.equal(got[2 * i], Math.round(Math.max(-1, Math.min(1, x)) * 32767) || 0, `${x}`));
});

test('a loop runs to the End of Track: a bar of rest after the last note stays in every pass', async () => {
  // One beat of A, then three beats and a bar of rest to the End of Track:
  // the second pass starts two bars after the first.
  const bytes = smf([track([program(0, 0, 0), ...note(0, q, 0, 69, 100)], { end: 8 * q })]);
  const rate = 22050;
  const { left, song } = await play(bytes, { sampleRate: rate, loops: 1 });
  assert.ok(Math.abs(song.facts.duration - 4) < 1e-9);
  const first = onset(left, 0);
  const second = onset(left, 3.9 * rate);
  assert.ok(Math.abs(second - first - 4 * rate) <= 1, `the second pass starts ${(second - first) / rate} s after the first, not 4 s`);
  // Played once, the rest is there too before the tail.
  const once = await play(bytes, { sampleRate: rate });
  assert.ok(once.left.length >= 4 * rate, `${once.left.length / rate} s`);
});

test('every pass of a controller-111 loop starts on its own sample: no block snapping, no drift', async () => {
  // The loop from tick 624 to an End of Track 37 ticks past beat 5: 1.8885 s,
  // no whole number of blocks at either rate. A controller event ends the
  // track, so that the loop's end is the same whether it is taken from the
  // End of Track or from the last channel event.
  const start = 624;
  const end = 5 * q + 37;
  const bytes = smf([track([program(0, 0, 0), controller(start, 0, 111, 0), ...note(start, 120, 0, 69, 100), controller(end, 0, 10, 64)])]);
  for (const rate of [8000, 44100]) {
    const loops = 12;
    const { left } = await play(bytes, { sampleRate: rate, loops });
    const length = seconds(end - start);
    const first = onset(left, seconds(start) * rate - 1);
    // The note's attack reaches the threshold within a few milliseconds.
    assert.ok(first - seconds(start) * rate >= 0 && first - seconds(start) * rate < 0.01 * rate, `${rate} Hz: first onset at ${first}`);
    for (let pass = 1; pass <= loops; pass++) {
      const want = first + pass * length * rate;
      const got = onset(left, want - 0.2 * rate);
      assert.ok(Math.abs(got - want) <= 1, `${rate} Hz: pass ${pass + 1} starts at frame ${got}, not ${want.toFixed(1)}`);
    }
  }
});

test('a seek into held notes brings them back, with the controllers and the bend before it', async () => {
  const rate = 22050;
  // Zero crossings a second of the left channel.
  const pitch = (samples) => {
    let crossings = 0;
    for (let i = 1; i < samples.length; i++) if ((samples[i] < 0) !== (samples[i - 1] < 0)) crossings++;
    return crossings / 2 / (samples.length / rate);
  };
  const cases = [
    // A pad held from the start over the seek point, bent up a whole tone
    // (the default bend range) and turned down before it.
    { name: 'held note', events: [...note(0, 16 * q, 0, 69, 100), { tick: 2 * q, bytes: [0xe0, 0x7f, 0x7f] }, controller(2 * q, 0, 7, 60)], sounds: true, hz: 441 * 2 ** (2 / 12) },
    // Let go of before the seek point, but held by the sustain pedal.
    { name: 'pedal', events: [controller(0, 0, 64, 127), ...note(0, q, 0, 69, 100)], sounds: true, hz: 441 },
    // Let go of before the seek point.
    { name: 'released', events: [...note(0, q, 0, 69, 100), controller(0, 0, 64, 127), controller(q / 2, 0, 64, 0)], sounds: false },
    // A drum hit long past is not struck again.
    { name: 'drum', events: [{ tick: 0, bytes: [0x99, 38, 100] }], sounds: false },
  ];
  for (const { name, events, sounds, hz } of cases) {
    const bytes = smf([track([tempo(0, 500000), program(0, 0, 0), ...events], { end: 16 * q })]);
    const { left, song } = await play(bytes, { sampleRate: rate, seek: 4, limit: rate / 2 });
    const heard = left.subarray(rate / 10, rate / 2);
    if (!sounds) {
      assert.ok(rms(heard) < 1e-4, `${name}: rms ${rms(heard)} after the seek`);
      continue;
    }
    assert.ok(rms(heard) > 0.002, `${name}: silent after the seek (rms ${rms(heard)})`);
    assert.ok(Math.abs(pitch(heard) - hz) < 0.02 * hz, `${name}: ${pitch(heard)} Hz, not ${hz}`);
    assert.equal(song.synth.midiChannels[0].midiControllers[7] >> 7, name === 'held note' ? 60 : 100);
  }
});

test('the faster plate reverb: the synthesizer\'s own samples within a hair, and the same in WebAssembly as in JavaScript', () => {
  const reverbs = [0, 1, 2].map(() => new SpessaSynthProcessor(44100, { eventsEnabled: false, maxBufferSize: 128 }).reverbProcessor.dattorro);
  const [own, inJavaScript, inWebAssembly] = reverbs;
  assert.ok(speedUpReverb(inJavaScript, { webAssembly: false }), 'the reverb is the one it was written for');
  assert.ok(speedUpReverb(inWebAssembly));
  assert.equal(inJavaScript.wasm, undefined);
  assert.ok(inWebAssembly.wasm, 'the loop runs in WebAssembly');
  assert.equal(speedUpReverb({ delays: [] }), false);
  // Noise bursts and silence over four seconds, in blocks of the sizes a
  // song splits into, one of them wrapping the pre-delay's end.
  const frames = 4 * 44100;
  let seed = 1;
  const noise = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 30) - 1;
  const outputs = reverbs.map(() => [new Float32Array(frames), new Float32Array(frames)]);
  for (let at = 0, k = 0; at < frames; k++) {
    const size = Math.min([128, 37, 1, 128, 90][k % 5], frames - at);
    const input = Float32Array.from({ length: size }, () => (at % 8000 < 3000 ? noise() * 0.3 : 0));
    reverbs.forEach((reverb, j) => reverb.process(input, outputs[j][0], outputs[j][1], at, size));
    at += size;
  }
  assert.ok(outputs[0][0].some((x) => Math.abs(x) > 0.1), 'the reverb sounds');
  // The modulation stepped on instead of worked out each sample: about
  // 1e-8 apart at most (a 16-bit step is 3e-5).
  let apart = 0;
  for (let side = 0; side < 2; side++) {
    for (let i = 0; i < frames; i++) apart = Math.max(apart, Math.abs(outputs[1][side][i] - outputs[0][side][i]));
  }
  assert.ok(apart < 1e-7, `the JavaScript loop is ${apart} from the original`);
  assert.deepEqual(outputs[2], outputs[1]);
});

test('the voices rendered in WebAssembly give the very samples of spessasynth_core\'s own', async () => {
  // Chords at every velocity (the filter closed by the velocity, opened by
  // controller 74 up to fully open), pans, bends, vibrato, reverb and chorus
  // sends that come and go, a drum, and enough voices to pair; a held
  // loop, a sample that runs out within a block, and one that loops until
  // let go. A seek, to start in the middle of things; and voices the kernel
  // leaves to the original in the same blocks as its own: a channel of
  // another interpolation, a channel through the insertion effect, and
  // every voice while a delay send is up (the delay takes the sum).
  const events = [tempo(0, 400000)];
  for (let channel = 0; channel < 4; channel++) {
    events.push(program(0, channel, 0), controller(0, channel, 10, channel * 40), controller(0, channel, 91, channel === 3 ? 0 : 30 * channel));
    events.push(controller(0, channel, 93, channel === 1 ? 90 : 0));
    for (let beat = 0; beat < 8; beat++) {
      const tick = beat * q + channel * 7;
      events.push(controller(tick, channel, 74, beat === 5 ? 127 : 16 * beat), controller(tick, channel, 1, beat > 4 ? 100 : 0));
      events.push({ tick: tick + q / 3, bytes: [0xe0 | channel, 0, 32 + 12 * beat] });
      for (const key of [36 + channel * 12, 43 + channel * 12, 50 + channel * 12]) {
        events.push(...note(tick, (beat % 3) * q / 2 + 50, channel, key + beat, [127, 100, 40, 1][(beat + channel) % 4]));
      }
    }
  }
  events.push({ tick: q, bytes: [0x99, 38, 100] }, controller(3 * q, 2, 91, 0), controller(4 * q, 2, 91, 100));
  const bytes = smf([track(events, { end: 9 * q })]);
  // Roland's: channel 2 (its part 3, block 2) through the insertion effect;
  // the checksum makes address and data add up to a multiple of 128.
  const address = [0x40, 0x42, 0x22];
  const roland = (data) => [0x41, 0x10, 0x42, 0x12, ...data, (128 - (data.reduce((a, b) => a + b, 0) % 128)) % 128];
  const withInsertion = smf([track([...events, sysex(0, roland([...address, 1]))], { end: 9 * q })]);
  const withDelay = smf([track([...events, controller(0, 2, 94, 80)], { end: 9 * q })]);
  const banks = [
    ['looping', squareWaveBank({ cycles: 400 })],
    ['one shot', squareWaveBank({ cycles: 30, sampleMode: 0 })],
    ['loop until let go', squareWaveBank({ period: 70, sampleMode: 3 })],
  ];
  for (const [name, bankBytes] of banks) {
    const hermite = (song) => song.synth.midiChannels[2].setSystemParameter('interpolationType', InterpolationTypes.hermite);
    // How many voice blocks each route must take: the kernel nearly all, or
    // the original a channel's share, or all.
    const mostly = (rendered, left) => rendered > 20 * left;
    const shared = (rendered, left) => left > 100 && rendered > 2 * left;
    const none = (rendered, left) => left > 100 && rendered === 0;
    for (const options of [{ split: mostly }, { seek: 1.3, sampleRate: 22050, split: mostly },
                           { setup: hermite, split: shared, beside: 'another interpolation' },
                           { song: withInsertion, split: shared, beside: 'the insertion effect' },
                           { song: withDelay, split: none, beside: 'a delay send' }]) {
      const soundBank = await bankOf(bankBytes);
      useVoiceKernel(null);
      const own = await play(options.song ?? bytes, { ...options, with: soundBank });
      useVoiceKernel(kernel);
      const fast = await play(options.song ?? bytes, { ...options, with: soundBank });
      const { rendered, leftToOriginal } = fast.song.voiceKernel ?? {};
      const counts = `${name}${options.beside ? `, ${options.beside}` : ''}: ${rendered} voice blocks in the kernel, ` +
                     `${leftToOriginal} left to the original`;
      assert.ok(options.split(rendered, leftToOriginal), counts);
      assert.ok(rms(own.left) > 0.01, `${name}: the song sounds`);
      for (const side of ['left', 'right']) {
        assert.equal(fast[side].length, own[side].length, `${name} ${side}: length`);
        const at = fast[side].findIndex((x, i) => !Object.is(x, own[side][i]));
        const what = `${name} ${side}${options.seek ? ' after a seek' : ''}${options.beside ? ` with ${options.beside}` : ''}`;
        assert.equal(at, -1, `${what}: frame ${at} is ${fast[side][at]}, not ${own[side][at]}`);
      }
    }
  }
});
