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

export function durationText(item, entry) {
  if (entry.name === null || !isWave(item, entry) || byteRate(entry) === 0) return t('none');
  const seconds = entry.length / byteRate(entry);
  if (seconds < 60) return `${seconds.toFixed(2)} s`;
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${(seconds - minutes * 60).toFixed(2).padStart(5, '0')}`;
}

export function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}
