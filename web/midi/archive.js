// What an open archive does with its MIDI entries: their facts for the
// table, live playback, and rendering to WAVE (one file, or a ZIP).
// `archive` is the module's Archive: its kind, entries and extract().
import { bankBase64, bankInfo, workerSource } from 'wmdsplit:midi-assets';
import { MidiPlayback } from './playback.js';
import { checkZipSize } from '../zip/size.js';
import { MIDI_LIMIT, MidiError, readMidi } from './smf.js';
import { configureSynth, renderMidi } from './synth-client.js';

let builtInBlob = null;

function decodeBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

configureSynth({
  workerSource,
  builtInInfo: bankInfo,
  // Decoded on first use only: until then the bank is just text.
  builtInBank: () => (builtInBlob ??= new Blob([decodeBase64(bankBase64)])),
});

export const SAMPLE_RATE = 44100;
// A WAVE file's sizes are 32-bit.
const WAVE_LIMIT = 2 ** 32 - 1;
const TAIL_SECONDS = 4;
const HEADER_BYTES = 44;
// The synthesizer's largest block (song.js, which stays in its worker):
// the tail may end anywhere in one.
const BLOCK = 128;

// The most bytes the WAVE file of a MIDI entry can take, from its facts
// (the duration is known before rendering): the music, its loops and the
// longest tail, to the block it ends in.
export function waveFileBytes(facts, { sampleRate = SAMPLE_RATE, loops = 0 } = {}) {
  const { duration, loopStart } = facts;
  const seconds = duration + loops * (duration - (loopStart ?? 0)) + TAIL_SECONDS;
  return HEADER_BYTES + 4 * (Math.ceil(seconds * sampleRate) + BLOCK);
}

// Refuses, before any work, a WAVE file that would pass 4 GiB: one file,
// whose way out is fewer loops or a lower rate.
export function checkWaveSize(facts, options) {
  if (waveFileBytes(facts, options) > WAVE_LIMIT) {
    throw Object.assign(new RangeError('the WAVE file would be larger than 4 GiB; ask for fewer loops or a lower sample rate'), { code: 'wave-too-large' });
  }
}

const waveName = (entry) => entry.name.replace(/\.mid$/i, '.wav');

// The members of a ZIP of MIDI entries' WAVE files, as its size needs them.
export function waveZipMembers(entries, options) {
  return entries.map((entry) => ({ name: waveName(entry), bytes: waveFileBytes(entry.midi, options) }));
}

function midiEntry(archive, index) {
  const entry = archive.entries[index];
  if (!entry || entry.name === null) throw new RangeError(`entry ${index} gets no file`);
  if (!archive.holdsMidi) throw new TypeError(`entry ${index} is no MIDI entry`);
  return entry;
}

async function entryBytes(archive, index) {
  const blob = await archive.extract(index);
  if (blob.size > MIDI_LIMIT) {
    const head = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
    const midi = String.fromCharCode(...head) === 'MThd';
    throw new MidiError(midi ? 'too-large' : 'not-midi', `${blob.size} bytes`);
  }
  return new Uint8Array(await blob.arrayBuffer());
}

// Adds `midi` to every entry of an MLK archive: { tracks, duration,
// loopStart } or { error } (a MidiError's code), as the engine's worker
// read them (`facts`, one for each entry that gets a file).
export function addMidiFacts(archive, facts) {
  for (const entry of archive.entries) if (facts[entry.index]) entry.midi = facts[entry.index];
}

// A MidiPlayback of one entry, not started; a file that can't be played
// is refused with its MidiError.
export async function playEntry(archive, index, { loop = false } = {}) {
  midiEntry(archive, index);
  const bytes = await entryBytes(archive, index);
  return new MidiPlayback(bytes, readMidi(bytes), { loop });
}

function renderOptions({ sampleRate = SAMPLE_RATE, loops = 0 } = {}) {
  if (!Number.isInteger(sampleRate) || sampleRate < 8000 || sampleRate > 192000) {
    throw new RangeError('sampleRate must be a whole number from 8000 to 192000');
  }
  if (!Number.isInteger(loops) || loops < 0 || loops > 99) throw new RangeError('loops must be a whole number from 0 to 99');
  return { sampleRate, loops };
}

// The WAVE file of one entry, as a Blob.
export async function renderEntry(archive, index, options = {}) {
  midiEntry(archive, index);
  const settings = renderOptions(options);
  options.signal?.throwIfAborted();
  const bytes = await entryBytes(archive, index);
  checkWaveSize(readMidi(bytes), settings);
  return renderMidi(bytes, { ...settings, signal: options.signal, onProgress: options.onProgress });
}

// Files rendered at once for a ZIP, each in a worker of its own: no more
// than the machine has cores to spare.
const RENDER_WORKERS = Math.max(1, Math.min(4, (globalThis.navigator?.hardwareConcurrency ?? 2) - 1));

// The WAVE files of some entries (by default every one that can be
// played), in the order given, each named as its .mid file with .wav;
// progress over them all.
export async function renderEntries(archive, { indexes, onProgress, signal, ...options } = {}) {
  // "Every entry that plays" and the ZIP's size need the facts of an
  // archive opened without them.
  if (indexes) await archive.midiFacts.catch(() => {});
  else await archive.midiFacts;
  const all = () => archive.entries.filter((e) => e.name !== null && e.midi?.duration !== undefined).map((e) => e.index);
  const list = (indexes ?? all()).map((i) => midiEntry(archive, i));
  const settings = renderOptions(options);
  // Before any work: an entry that can't be played, named, and a ZIP that
  // would pass 4 GiB.
  const damaged = list.find((entry) => entry.midi?.error);
  if (damaged) throw Object.assign(new MidiError(damaged.midi.error, damaged.name), { index: damaged.index });
  const known = list.filter((entry) => entry.midi?.duration !== undefined);
  if (known.length === list.length) checkZipSize(waveZipMembers(known, settings));
  const files = [];
  const shares = list.map(() => 0);
  let done = 0;
  const report = () => onProgress?.({ done, total: list.length, fraction: shares.reduce((a, b) => a + b, 0) / Math.max(1, list.length) });
  report();
  // One failure (or a cancel) stops the others at once.
  const failed = new AbortController();
  const stop = () => failed.abort(signal.reason);
  signal?.addEventListener('abort', stop, { once: true });
  let next = 0;
  const work = async () => {
    while (next < list.length) {
      const k = next++;
      const entry = list[k];
      const onPart = (p) => {
        shares[k] = p.fraction;
        report();
      };
      const blob = await renderEntry(archive, entry.index, { ...options, signal: failed.signal, onProgress: onPart });
      files[k] = { name: waveName(entry), blob };
      shares[k] = 1;
      done++;
      report();
    }
  };
  try {
    await Promise.all(Array.from({ length: Math.min(RENDER_WORKERS, list.length) }, () => work().catch((error) => {
      failed.abort(error);
      throw error;
    })));
  } finally {
    signal?.removeEventListener('abort', stop);
  }
  return files;
}
