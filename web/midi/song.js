// One MIDI file played by spessasynth_core through a sound bank, as float
// samples: for the WAVE renderer and for live playback. The events go to
// the synthesizer at their own sample (the render is split there), the
// loop runs to the End of Track and its every pass starts at its own
// sample, a seek brings back what sounds at the new place, and a limiter
// keeps the mix within full scale.
import {
  BasicSoundBank, InterpolationTypes, SoundBankLoader, SpessaLog, SpessaSynthProcessor,
} from 'spessasynth_core';
import { BankError } from './errors.js';
import { speedUpReverb } from './fast-reverb.js';
import { speedUpVoices } from './fast-voice.js';
import { Limiter } from './limiter.js';
import { readMidi } from './smf.js';

// The synthesizer's own notes would reach the page's console.
SpessaLog.setLogLevel(false, false, false);

export { BankError };

// The synthesizer renders at most this many frames a call; an event
// splits a block where it falls.
export const BLOCK = 128;
// The music's end is followed until it falls silent (below -80 dBFS for a
// tenth of a second), and at most this long; the silence is then left off.
const TAIL_LIMIT_SECONDS = 4;
const SILENCE = 1e-4;
const SILENT_SECONDS = 0.1;
// The synthesizer's master gain: headroom for many loud voices at once, so
// that the limiter is seldom needed (figures in bench/RESULTS.md).
export const MASTER_GAIN = 0.5;
const SUSTAIN = 64;

// A .sf2, .sf3 or .dls file's bytes (an ArrayBuffer), parsed; its samples
// are decoded as songs need them.
export async function openBank(buffer) {
  await BasicSoundBank.isSF3DecoderReady;
  let bank;
  try {
    bank = SoundBankLoader.fromArrayBuffer(buffer);
  } catch (error) {
    throw new BankError(error?.message ?? String(error));
  }
  if (!bank?.presets?.length) throw new BankError('it holds no instruments');
  return bank;
}

export function bankInfo(bank) {
  const info = bank.soundBankInfo ?? {};
  return { name: info.name ?? '', copyright: info.copyright ?? '', presets: bank.presets.length };
}

// Ports of a multi-port file as the synthesizer's channels: 16 a port, in
// the order the ports first appear.
function channelOffsets(events) {
  const offsets = new Map();
  for (const event of events) if (!offsets.has(event.port)) offsets.set(event.port, offsets.size * 16);
  return offsets;
}

export class Song {
  // loops: how many times the loop is played again (Infinity: for ever).
  constructor(bank, midiBytes, { sampleRate, loops = 0 }) {
    const facts = readMidi(midiBytes, { events: true });
    this.facts = facts;
    this.events = facts.events;
    this.sampleRate = sampleRate;
    this.synth = new SpessaSynthProcessor(sampleRate, { eventsEnabled: false, effectsEnabled: true, maxBufferSize: BLOCK });
    // Linear interpolation: a good part of the work of the default, Hermite,
    // spared for rendering speed.
    this.synth.setSystemParameter('interpolationType', InterpolationTypes.linear);
    this.synth.setSystemParameter('gain', MASTER_GAIN);
    speedUpReverb(this.synth.reverbProcessor?.dattorro);
    this.synth.soundBankManager.addSoundBank(bank, 'main');
    const offsets = channelOffsets(this.events);
    for (const event of this.events) event.offset = offsets.get(event.port);
    while (this.synth.midiChannels.length < offsets.size * 16) this.synth.createMIDIChannel();
    // The voices' loops in WebAssembly where the kernel is at hand: null if not.
    this.voiceKernel = speedUpVoices(this.synth, bank);
    // The loop runs from controller 111 (else the start) to the End of
    // Track; a piece of no length loops not at all.
    this.loopStart = facts.loopStart ?? 0;
    this.loopSeconds = facts.duration - this.loopStart;
    this.loopIndex = this.events.findIndex((e) => e.tick >= (facts.loopTick ?? 0));
    if (this.loopIndex < 0) this.loopIndex = this.events.length;
    this.limiter = new Limiter(sampleRate);
    this.keptLeft = new Float32Array(BLOCK);
    this.keptRight = new Float32Array(BLOCK);
    this.loops = loops;
    this.#moveTo(0);
  }

  get ready() {
    return this.synth.processorInitialized;
  }

  // Where the song stands, in seconds of the music (within its first pass
  // or its loop), at the next frame it gives.
  get time() {
    const time = this.given / this.sampleRate - this.pass * this.loopSeconds;
    // The synthesizer, ahead by the limiter's delay, may be in the next pass.
    return this.pass > 0 && time < this.loopStart ? time + this.loopSeconds : time;
  }

  // How many more times the loop is played.
  set loops(count) {
    this.loopsLeft = this.loopSeconds > 0 ? count : 0;
  }

  #moveTo(frame) {
    // The synthesizer's frame, and the frame given out next: the first is
    // ahead by the limiter's delay once the song has started.
    this.frame = frame;
    this.given = frame;
    this.started = false;
    this.kept = 0;
    this.pass = 0;
    this.next = 0;
    this.ended = false;
    this.quietFrames = 0;
    this.tailFrames = 0;
    this.done = false;
    this.limiter.reset();
  }

  // Moves to a time in the music. What sounds there sounds on: every
  // program, controller, pitch bend and system exclusive message before
  // it is sent again, and the notes held there (by key or by the sustain
  // pedal) start anew, except on drum channels, whose notes are hits.
  seek(seconds) {
    const time = Math.max(0, Math.min(seconds, this.facts.duration));
    const { synth, events } = this;
    synth.stopAllChannels(true);
    synth.reset();
    const held = new Map();     // channel * 128 + key: velocity
    const pedal = new Set();    // channels with the sustain pedal down
    const released = new Map(); // notes let go while the pedal is down
    let index = 0;
    for (; index < events.length && events[index].seconds < time; index++) {
      const event = events[index];
      const kind = event.status & 0xf0;
      const channel = (event.status & 0x0f) + event.offset;
      const note = channel * 128 + event.a;
      if (kind === 0x90 && event.b > 0) {
        held.set(note, event.b);
        released.delete(note);
      } else if (kind === 0x80 || kind === 0x90) {
        if (held.has(note) && pedal.has(channel)) released.set(note, held.get(note));
        held.delete(note);
      } else {
        if (kind === 0xb0 && event.a === SUSTAIN) {
          if (event.b >= 64) pedal.add(channel);
          else {
            pedal.delete(channel);
            for (const key of [...released.keys()]) if (Math.floor(key / 128) === channel) released.delete(key);
          }
        }
        this.#send(event);
      }
    }
    for (const [notes, letGo] of [[held, false], [released, true]]) {
      for (const [note, velocity] of notes) {
        const channel = Math.floor(note / 128);
        if (synth.midiChannels[channel]?.drumChannel) continue;
        synth.noteOn(channel, note % 128, velocity);
        if (letGo) synth.noteOff(channel, note % 128);
      }
    }
    const loops = this.loopsLeft;
    this.#moveTo(Math.round(time * this.sampleRate));
    this.loopsLeft = loops;
    this.next = index;
  }

  #send(event) {
    const { synth } = this;
    const channel = (event.status & 0x0f) + event.offset;
    switch (event.status & 0xf0) {
      case 0x80: synth.noteOff(channel, event.a); break;
      case 0x90:
        if (event.b > 0) synth.noteOn(channel, event.a, event.b);
        else synth.noteOff(channel, event.a);
        break;
      case 0xa0: synth.polyPressure(channel, event.a, event.b); break;
      case 0xb0: synth.controllerChange(channel, event.a, event.b); break;
      case 0xc0: synth.programChange(channel, event.a); break;
      case 0xd0: synth.channelPressure(channel, event.a); break;
      case 0xe0: synth.pitchWheel(channel, (event.b << 7) | event.a); break;
      default: synth.systemExclusive(event.data, event.offset); break;
    }
  }

  // The frame of the next thing to happen (an event, or the end of the
  // pass), sending every event that is due now; Infinity once the music
  // is over.
  #due() {
    const { events, sampleRate } = this;
    for (;;) {
      if (this.ended) return Infinity;
      const offset = this.pass * this.loopSeconds;
      if (this.next < events.length) {
        const at = Math.round((events[this.next].seconds + offset) * sampleRate);
        if (at > this.frame) return at;
        this.#send(events[this.next++]);
        continue;
      }
      const end = Math.round((this.facts.duration + offset) * sampleRate);
      if (end > this.frame) return end;
      if (this.loopsLeft > 0) {
        // The notes still held at the seam are let go, gently.
        this.synth.stopAllChannels(false);
        this.loopsLeft--;
        this.pass++;
        this.next = this.loopIndex;
      } else {
        this.ended = true;
      }
    }
  }

  // Renders up to `frames` frames into left and right from offset 0; gives
  // how many it rendered (fewer once the tail has died away).
  render(left, right, frames) {
    if (!this.started) {
      // The limiter's delay filled first, so that every frame comes out
      // at its own place.
      this.started = true;
      const delay = this.limiter.delay;
      const [l, r] = [new Float32Array(delay), new Float32Array(delay)];
      this.limiter.process(l, r, this.#synthesize(l, r, delay));
    }
    const n = this.#synthesize(left, right, frames);
    this.limiter.process(left, right, n);
    this.given += n;
    return n;
  }

  // Blocks run from each event to the next, whatever the sizes asked
  // for: the synthesizer moves its envelopes once a block, so that a note
  // sounds the same wherever it falls. The rest of a block beyond what was
  // asked for is kept for the next call.
  #synthesize(left, right, frames) {
    let n = 0;
    while (n < frames) {
      if (this.kept > 0) {
        const size = Math.min(this.kept, frames - n);
        const from = BLOCK - this.kept;
        left.set(this.keptLeft.subarray(from, from + size), n);
        right.set(this.keptRight.subarray(from, from + size), n);
        this.kept -= size;
        n += size;
        continue;
      }
      if (this.done) break;
      const due = this.#due();
      const size = Math.min(BLOCK, due - this.frame);
      if (size <= frames - n) {
        this.#block(left, right, n, size);
        n += size;
      } else {
        const { keptLeft, keptRight } = this;
        keptLeft.fill(0);
        keptRight.fill(0);
        this.#block(keptLeft, keptRight, BLOCK - size, size);
        this.kept = size;
      }
    }
    return n;
  }

  #block(left, right, from, size) {
    this.synth.process(left, right, from, size);
    if (this.ended) this.#followTail(left, right, from, size);
    this.frame += size;
  }

  #followTail(left, right, from, size) {
    let peak = 0;
    for (let i = from; i < from + size; i++) peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    this.tailFrames += size;
    this.quietFrames = peak < SILENCE ? this.quietFrames + size : 0;
    if (this.quietFrames >= SILENT_SECONDS * this.sampleRate || this.tailFrames >= TAIL_LIMIT_SECONDS * this.sampleRate) {
      this.done = true;
    }
  }

  // Frames of silence at the end of the tail given out, for a file to
  // leave off (the last of it stays in the limiter).
  get trailingSilence() {
    return this.done ? Math.max(0, Math.min(this.quietFrames, this.tailFrames) - this.limiter.delay) : 0;
  }
}
