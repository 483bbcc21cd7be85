// The one player at the bottom of the page: plays an entry's WAVE file and
// marks its row while it plays.
import { $ } from './dom.js';
import { t } from './words.js';

const player = $('player');
let playing = null; // {item, index, url}
let latest = null;

export function isPlaying(item, index) {
  return playing !== null && playing.item === item && playing.index === index;
}

// {item, index} of what plays, or null.
export function playingFrom() {
  return playing && { item: playing.item, index: playing.index };
}

export function isPlayingFrom(item) {
  return playing?.item === item;
}

// Rejects with the engine's error when the entry could not be extracted; a
// later press wins over an earlier one still extracting.
export async function play(item, index) {
  const token = {};
  latest = token;
  // Every byte is read before anything says "Playing": a file that changed
  // or went away fails here, with the page's own words.
  const bytes = await (await item.archive.extract(index)).arrayBuffer();
  if (latest !== token) return;
  stopPlaying();
  playing = { item, index, bytes, url: URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' })) };
  item.el.querySelector(`tr[data-index="${index}"]`)?.classList.add('playing');
  showName();
  $('player-bar').hidden = false;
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
  $('player-bar').hidden = true;
}

// Names what plays in the page's current language.
export function showName() {
  if (playing) $('now-playing').textContent = t('nowPlaying', playing.item.archive.entries[playing.index].name);
}
