// How an entry's numbers read on the page: sizes, formats, playing times.
import { t } from './words.js';

// Whole numbers with their digits grouped by threes, as both languages write
// them; Intl.NumberFormat would cost more than the rest of a row.
export function number(n) {
  const digits = String(n);
  return digits.length < 4 ? digits : digits.replace(/\B(?=(\d{3})+$)/g, ',');
}

export function isWave(item, entry) {
  return item.archive.kind !== 'mlk' && entry.bitsPerSample !== undefined;
}

export function formatText(item, entry) {
  if (!isWave(item, entry)) return t('midi');
  const layout = entry.channels === 1 ? t('mono') : entry.channels === 2 ? t('stereo') : t('channels', entry.channels);
  return `${t('bits', entry.bitsPerSample)} ${layout} ${number(entry.sampleRate)} Hz`;
}

function byteRate(entry) {
  return entry.sampleRate * entry.channels * (entry.bitsPerSample / 8);
}

// A WAVE entry with samples and a rate: something to hear.
export function canPlay(item, entry) {
  return entry.name !== null && isWave(item, entry) && entry.length > 0 && byteRate(entry) > 0;
}

// Why a WAVE entry that gets a file offers no Play; null where it does.
export function silenceKey(item, entry) {
  if (entry.name === null || !isWave(item, entry) || canPlay(item, entry)) return null;
  return entry.length === 0 ? 'noSoundEmpty' : 'noSoundRate';
}

export function seconds(entry) {
  return entry.length / byteRate(entry);
}

export function clockText(total) {
  if (total < 60) return `${total.toFixed(2)} s`;
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total - hours * 3600) / 60);
  const rest = (total - hours * 3600 - minutes * 60).toFixed(2).padStart(5, '0');
  return hours ? `${hours}:${String(minutes).padStart(2, '0')}:${rest}` : `${minutes}:${rest}`;
}

export function durationText(item, entry) {
  return canPlay(item, entry) ? clockText(seconds(entry)) : t('none');
}

// Bytes an entry claims beyond the archive's end (written as 0xFF).
export function pastEnd(entry, size) {
  return Math.max(0, Math.min(entry.length, entry.start + entry.length - size));
}

export function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}
