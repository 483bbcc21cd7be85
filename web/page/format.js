// How an entry's numbers read on the page: sizes, formats, playing times.
import { t } from './words.js';

// Whole numbers with their digits grouped by threes, as both languages write
// them; Intl.NumberFormat would cost more than the rest of a row.
export function number(n) {
  const digits = String(n);
  return digits.length < 4 ? digits : digits.replace(/\B(?=(\d{3})+$)/g, ',');
}

// The format as the engine gives it: entry.wave, null for MIDI.
export function formatText(entry) {
  if (isMidi(entry)) return t('midiTracks', entry.midi.tracks);
  const wave = entry.wave;
  if (!wave) return t('midi');
  const layout = wave.channels === 1 ? t('mono') : wave.channels === 2 ? t('stereo') : t('channels', wave.channels);
  return `${t('bits', wave.bitsPerSample)} ${layout} ${number(wave.sampleRate)} Hz`;
}

// A MIDI entry the synthesizer can play: its facts came with the archive.
export function isMidi(entry) {
  return entry.name !== null && entry.midi?.duration !== undefined;
}

// A WAVE entry with samples and a rate: something to hear.
export function hasSound(entry) {
  return entry.name !== null && Boolean(entry.wave) && entry.length > 0 && entry.wave.byteRate > 0;
}

// A MIDI entry that the MIDI facts found unplayable: its error's code.
export function midiProblem(item, entry) {
  return item.archive.holdsMidi && entry.name !== null ? entry.midi?.error ?? null : null;
}

// The row's word for each MIDI problem.
export const MIDI_PROBLEM_WORDS = {
  'not-midi': 'rowNotMidi', 'cut-short': 'rowCutShort', empty: 'rowEmpty', damaged: 'rowDamaged', silent: 'rowSilent', 'too-large': 'rowTooLarge',
};

// Play is offered for WAVE entries with sound and for every MIDI entry but
// those that its facts found unplayable (until the facts are in, for all).
export function canPlay(item, entry) {
  return hasSound(entry) || (entry.name !== null && item.archive.holdsMidi && !midiProblem(item, entry));
}

// Why a WAVE entry that gets a file offers no Play; null where it does.
export function silenceKey(entry) {
  if (entry.name === null || !entry.wave || hasSound(entry)) return null;
  return entry.length === 0 ? 'noSoundEmpty' : 'noSoundRate';
}

// Playing time in seconds, or null where there is nothing to hear.
export function seconds(entry) {
  if (isMidi(entry)) return entry.midi.duration;
  return hasSound(entry) ? entry.length / entry.wave.byteRate : null;
}

export function durationText(entry) {
  const s = seconds(entry);
  return s === null ? t('none') : secondsText(s);
}

// s.ss under a minute, m:ss.ss under an hour, h:mm:ss.ss from an hour on.
export function secondsText(total) {
  if (total < 60) return `${total.toFixed(2)} s`;
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total - hours * 3600) / 60);
  const rest = (total - hours * 3600 - minutes * 60).toFixed(2).padStart(5, '0');
  return hours ? `${hours}:${String(minutes).padStart(2, '0')}:${rest}` : `${minutes}:${rest}`;
}

// Bytes an entry claims beyond the archive's end (written as 0xFF).
export function pastEnd(entry, size) {
  return Math.max(0, Math.min(entry.length, entry.start + entry.length - size));
}

export function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// A size in bytes as the progress text gives it: 512 B, 1.5 KiB, 2.0 GiB.
export function sizeText(bytes) {
  const units = ['B', 'KiB', 'MiB', 'GiB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) { value /= 1024; unit++; }
  return unit === 0 ? `${value} B` : `${value.toFixed(1)} ${units[unit]}`;
}
