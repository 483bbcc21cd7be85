// Which entries an archive's table shows, and in which order: filtered by
// name or format, sorted by any column. item.view holds the entry indexes
// shown, item.positions where each stands.
import { formatText, isMidi, seconds } from './format.js';

// WAVE formats by rate, then bits, then channels; MIDI after them, by tracks.
function formatKey(entry) {
  const { wave } = entry;
  if (!wave) return Number.MAX_SAFE_INTEGER - 1000 + (isMidi(entry) ? entry.midi.tracks : 0);
  return (wave.sampleRate * 64 + wave.bitsPerSample) * 16 + wave.channels;
}

const SORT_KEYS = {
  index: (e) => e.index,
  name: (e) => e.name,
  format: formatKey,
  length: (e) => e.length,
  duration: (e) => seconds(e) ?? -1,
  start: (e) => e.start,
};

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

// Compares with nulls (entries without a file) last, whatever the direction.
function compareBy(key, dir) {
  const value = SORT_KEYS[key];
  return (a, b) => {
    const x = value(a);
    const y = value(b);
    if (x === y) return a.index - b.index;
    if (x === null) return 1;
    if (y === null) return -1;
    const c = typeof x === 'string' ? collator.compare(x, y) : x - y;
    return (c || a.index - b.index) * (c ? dir : 1);
  };
}

function matches(entry, needle) {
  if (!needle) return true;
  if (entry.name !== null && entry.name.toLowerCase().includes(needle)) return true;
  return formatText(entry).toLowerCase().includes(needle);
}

export const sortOf = (item) => item.sort ?? { key: 'index', dir: 1 };

// Recomputes item.view from the filter and the sort; the cursor stays on its
// entry while it is shown, else goes to the first.
export function updateView(item) {
  const needle = (item.filter ?? '').trim().toLowerCase();
  const { key, dir } = sortOf(item);
  let entries = item.archive.entries.filter((e) => matches(e, needle));
  if (key !== 'index' || dir !== 1) entries = entries.sort(compareBy(key, dir));
  item.view = entries.map((e) => e.index);
  item.positions = new Map(item.view.map((index, k) => [index, k]));
  if (!item.positions.has(item.cursor)) item.cursor = item.view[0] ?? null;
}

// The entries shown that get a file: those a selection may hold.
export function selectableInView(item) {
  return item.view.filter((i) => item.archive.entries[i].name !== null);
}
