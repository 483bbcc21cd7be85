// The one player at the bottom of the page: plays an entry's WAVE file,
// marks its row, draws its waveform, steps to the previous or next entry
// with sound, and goes on by itself when asked.
import { $ } from './dom.js';
import { canPlay } from './format.js';
import { clearWaveform, drawPosition, drawWaveform } from './waveform.js';
import { t } from './words.js';

const player = $('player');
let playing = null; // {item, index, url, fromRow}
let latest = null;

export function isPlaying(item, index) {
  return playing !== null && playing.item === item && playing.index === index;
}

// {item, index, fromRow} of what plays, or null.
export function playingFrom() {
  return playing && { item: playing.item, index: playing.index, fromRow: playing.fromRow };
}

export function isPlayingFrom(item) {
  return playing?.item === item;
}

// Rejects with the engine's error when the entry could not be read; a
// later press wins over an earlier one still reading.
export async function play(item, index, { fromRow = false } = {}) {
  const token = {};
  latest = token;
  // Every byte is read before anything says "Playing": a file that changed
  // or went away fails here, with the page's own words.
  const bytes = await (await item.archive.extract(index)).arrayBuffer();
  if (latest !== token) return;
  stopPlaying();
  playing = { item, index, fromRow, url: URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' })) };
  item.el.querySelector(`tr[data-index="${index}"]`)?.classList.add('playing');
  $('player-bar').hidden = false;
  showName();
  drawWaveform($('waveform'), bytes, item.archive.entries[index]);
  player.src = playing.url;
  player.play().catch(() => { /* the controls still let the user start it */ });
}

export function stopPlaying() {
  if (!playing) return;
  player.pause();
  player.removeAttribute('src');
  player.load();
  URL.revokeObjectURL(playing.url);
  playing.item.el.querySelector('tr.playing')?.classList.remove('playing');
  playing = null;
  clearWaveform();
  $('player-bar').hidden = true;
  showName();
}

// The entry with sound before or after the playing one, in the order its table shows.
function neighbour(dir) {
  if (!playing) return null;
  const { item, index } = playing;
  const view = item.view ?? item.archive.entries.map((e) => e.index);
  for (let k = view.indexOf(index) + dir; k >= 0 && k < view.length; k += dir) {
    if (canPlay(item, item.archive.entries[view[k]])) return view[k];
  }
  return null;
}

// Plays the previous (-1) or next (+1) entry; false when there is none.
export function step(dir, onError) {
  const next = neighbour(dir);
  if (next === null) return false;
  const { item, fromRow } = playing;
  play(item, next, { fromRow }).catch(onError);
  return true;
}

// Names what plays, and where it comes from, in the page's current language.
export function showName() {
  const skip = $('skip-link');
  if (!playing) {
    $('now-playing').textContent = '';
    skip.textContent = t('skipToArchives');
    skip.href = '#archives';
    return;
  }
  const { item, index } = playing;
  const name = item.archive.entries[index].name;
  $('now-playing').textContent = t('nowPlaying', t('fromArchive', name, item.file.name));
  $('waveform').setAttribute('aria-label', t('waveformLabel', name));
  $('player-previous').disabled = neighbour(-1) === null;
  $('player-next').disabled = neighbour(1) === null;
  skip.textContent = t('skipToPlayer');
  skip.href = '#player';
}

// The position follows the sound, a frame at a time while it plays.
function follow() {
  if (!playing || player.paused) return;
  if (player.duration > 0) drawPosition(player.currentTime / player.duration);
  requestAnimationFrame(follow);
}
player.addEventListener('play', follow);
player.addEventListener('seeked', () => { if (player.duration > 0) drawPosition(player.currentTime / player.duration); });
