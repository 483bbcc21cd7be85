// What an open archive does with its MIDI entries: their facts for the
// table, live playback, and rendering to WAVE (one file, or a ZIP).
// `archive` is the module's Archive: its kind, entries and extract().
import { bankBase64, bankInfo, workerSource } from 'wmdsplit:midi-assets';
import { MidiPlayback } from './playback.js';
import { MidiError, readMidi } from './smf.js';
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

function midiEntry(archive, index) {
  const entry = archive.entries[index];
  if (!entry || entry.name === null) throw new RangeError(`entry ${index} gets no file`);
  if (archive.kind !== 'mlk') throw new TypeError(`entry ${index} is no MIDI entry`);
  return entry;
}

async function entryBytes(archive, index) {
  const blob = await archive.extract(index);
  return new Uint8Array(await blob.arrayBuffer());
}

// Adds `midi` to every entry of an MLK archive: { tracks, duration,
// loopStart } or { error } (a MidiError's code).
export async function addMidiFacts(archive) {
  if (archive.kind !== 'mlk') return;
  await Promise.all(archive.entries.map(async (entry) => {
    if (entry.name === null) return;
    try {
      const { tracks, duration, loopStart } = readMidi(await entryBytes(archive, entry.index));
      entry.midi = { tracks, duration, loopStart };
    } catch (error) {
      if (!(error instanceof MidiError)) throw error;
      entry.midi = { error: error.code };
    }
  }));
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

// The WAVE file of one entry, and its CRC.
export async function renderEntry(archive, index, options = {}) {
  midiEntry(archive, index);
  const settings = renderOptions(options);
  options.signal?.throwIfAborted();
  const bytes = await entryBytes(archive, index);
  readMidi(bytes);
  return renderMidi(bytes, { ...settings, signal: options.signal, onProgress: options.onProgress });
}

// The WAVE files of some entries (all by default), in the order given,
// each named as its .mid file with .wav; progress over them all.
export async function renderEntries(archive, { indexes, onProgress, signal, ...options } = {}) {
  const list = (indexes ?? archive.entries.map((e) => e.index)).map((i) => midiEntry(archive, i));
  renderOptions(options);
  const files = [];
  for (const [k, entry] of list.entries()) {
    const report = (p) => onProgress?.({ done: k, total: list.length, fraction: (k + p.fraction) / list.length, name: entry.name });
    report({ fraction: 0 });
    const { blob, crc } = await renderEntry(archive, entry.index, { ...options, signal, onProgress: report });
    files.push({ name: entry.name.replace(/\.mid$/i, '.wav'), blob, crc });
  }
  onProgress?.({ done: list.length, total: list.length, fraction: 1 });
  return files;
}
