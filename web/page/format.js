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

export function durationText(entry) {
  if (isMidi(entry)) return secondsText(entry.midi.duration);
  if (entry.name === null || !entry.wave || entry.wave.byteRate === 0) return t('none');
  return secondsText(entry.length / entry.wave.byteRate);
}

export function secondsText(seconds) {
  if (seconds < 60) return `${seconds.toFixed(2)} s`;
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${(seconds - minutes * 60).toFixed(2).padStart(5, '0')}`;
}

export function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}
