// One MIDI file played by spessasynth_core through a sound bank, block by
// block, as float samples: for the WAVE renderer and for live playback.
import {
  BasicMIDI, BasicSoundBank, InterpolationTypes, SoundBankLoader, SpessaLog, SpessaSynthProcessor, SpessaSynthSequencer,
} from 'spessasynth_core';
import { BankError } from './errors.js';
import { MidiError, readMidi } from './smf.js';

// The synthesizer's own notes would reach the page's console.
SpessaLog.setLogLevel(false, false, false);

export { BankError };

// The synthesizer updates its envelopes and LFOs once a block.
export const BLOCK = 128;
// The music's end is followed until it falls silent (below -80 dBFS for a
// tenth of a second), and at most this long; the silence is then left off.
const TAIL_LIMIT_SECONDS = 4;
const SILENCE = 1e-4;
const SILENT_SECONDS = 0.1;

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

export class Song {
  // loops: how many times the loop is played again (Infinity: for ever).
  constructor(bank, midiBytes, { sampleRate, loops = 0 }) {
    const facts = readMidi(midiBytes);
    this.facts = facts;
    this.sampleRate = sampleRate;
    this.synth = new SpessaSynthProcessor(sampleRate, { eventsEnabled: false, effectsEnabled: true, maxBufferSize: BLOCK });
    // Linear interpolation: a good part of the work of the default, Hermite,
    // spared for rendering speed.
    this.synth.setSystemParameter('interpolationType', InterpolationTypes.linear);
    this.synth.soundBankManager.addSoundBank(bank, 'main');
    let midi;
    try {
      const buffer = midiBytes.buffer.slice(midiBytes.byteOffset, midiBytes.byteOffset + midiBytes.length);
      midi = BasicMIDI.fromArrayBuffer(buffer);
    } catch (error) {
      throw new MidiError('damaged', error?.message ?? String(error));
    }
    // The loop runs from controller 111 (else the start) to the music's end,
    // without cutting the notes that still sound.
    midi.loop = { start: facts.loopTick ?? 0, end: midi.lastVoiceEventTick, type: 'soft' };
    this.sequencer = new SpessaSynthSequencer(this.synth);
    this.sequencer.skipToFirstNoteOn = false;
    this.sequencer.loadNewSongList([midi]);
    this.sequencer.loopCount = loops;
    this.sequencer.play();
    this.frames = 0;
    this.quietFrames = 0;
    this.tailFrames = 0;
    this.done = false;
  }

  get ready() {
    return this.synth.processorInitialized;
  }

  // Where the song stands, in seconds of the music.
  get time() {
    return this.sequencer.currentTime;
  }

  set loops(count) {
    this.sequencer.loopCount = count;
  }

  // Moves to a time in the music; what sounds stops.
  seek(seconds) {
    this.synth.stopAllChannels(true);
    this.sequencer.currentTime = Math.max(0, Math.min(seconds, this.facts.duration));
    this.sequencer.play();
    this.quietFrames = 0;
    this.tailFrames = 0;
    this.done = false;
  }

  // Renders up to `frames` frames into left and right from offset 0; gives
  // how many it rendered (fewer once the tail has died away).
  render(left, right, frames) {
    let n = 0;
    while (n < frames && !this.done) {
      const size = Math.min(BLOCK, frames - n);
      this.sequencer.processTick();
      this.synth.process(left, right, n, size);
      if (this.sequencer.isFinished) this.#followTail(left, right, n, size);
      n += size;
    }
    this.frames += n;
    return n;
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

  // Frames of silence at the end of the tail, for a file to leave off.
  get trailingSilence() {
    return this.done ? Math.min(this.quietFrames, this.tailFrames) : 0;
  }
}
