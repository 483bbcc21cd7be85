// The one player at the bottom of the page: plays an entry's WAVE file, or a
// MIDI entry through the module's synthesizer, marks its row while it plays,
// draws a WAVE entry's waveform, steps to the previous or next entry with
// sound, and goes on by itself when asked. Both kinds go through one shape
// (play, pause, currentTime, duration, loop and the media events): an
// <audio> element, or the module's MIDI playback with controls of the
// page's own.
import { $ } from './dom.js';
import { canPlay } from './format.js';
import { PageFailure } from './message.js';
import { attachMidi, detachMidi, showMidiWords } from './midi-controls.js';
import { replacedView } from './replacing.js';
import { readFailure } from './streaming.js';
import { clearWaveform, drawPosition, drawWaveform } from './waveform.js';
import { t } from './words.js';

const player = $('player');
const loopBox = $('player-loop');
let playing = null; // {item, index, fromRow, loading, url, blob, midi}
let latest = null;
// What is read of a WAVE entry before it plays: enough to find a file that
// can no longer be read.
const FIRST_READ_BYTES = 64 << 10;
// Entries up to this size are read whole before they play.
const IN_MEMORY_BYTES = 16 << 20;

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

// Rejects with the engine's error when the entry could not be read (or a
// MIDI entry can't be played); a later press wins over an earlier one. The
// bar and its Stop come at once, saying that the entry is loading.
export async function play(item, index, { fromRow = false } = {}) {
  stopPlaying();
  const token = {};
  latest = token;
  const midi = item.archive.holdsMidi;
  playing = { item, index, fromRow, url: null, midi: null, loading: true };
  const mine = playing;
  showBar(item, index);
  player.hidden = midi;
  $('waveform').hidden = midi;
  try {
    if (midi) await playMidi(item, index, token);
    else await playWave(item, index, token);
  } catch (error) {
    if (playing === mine) stopPlaying();
    throw error;
  }
}

// A WAVE entry plays from its Blob as the browser reads it, a slice at a
// time: the engine gives it unread, at once whatever its size, and only
// its first slice is read here (a small entry whole), where a file that
// changed or went away fails before anything says "Playing".
async function playWave(item, index, token) {
  // A replaced entry plays as the saved archive will hold it.
  const replaced = item.replaced?.get(index);
  let blob = replaced ? await item.archive.extractReplaced(index) : await item.archive.extract(index, { read: false });
  if (latest !== token) return;
  // A small entry is read whole and plays from memory, as every browser's
  // player takes it; a large one plays from the file.
  const small = blob.size <= IN_MEMORY_BYTES;
  const bytes = await blob.slice(0, small ? blob.size : FIRST_READ_BYTES).arrayBuffer().catch((error) => { throw readFailure(error); });
  if (latest !== token) return;
  if (small) blob = new Blob([bytes], { type: blob.type });
  playing.blob = blob;
  playing.url = URL.createObjectURL(blob);
  player.loop = loopBox.checked;
  player.src = playing.url;
  drawWaveform($('waveform'), blob, (replaced?.entry ?? item.archive.entries[index]).wave, () => latest === token);
  player.play().catch(() => { /* the controls still let the user start it */ });
}

async function playMidi(item, index, token) {
  const source = item.replaced?.has(index) ? replacedView(item) : item.archive;
  const midi = await source.play(index, { loop: loopBox.checked });
  if (latest !== token) return midi.close();
  playing.midi = midi;
  midi.addEventListener('error', () => {
    if (playing?.midi !== midi) return;
    stopPlaying();
    onFailure?.(item, midi.error);
  });
  midi.addEventListener('ended', () => { if (playing?.midi === midi) onEnd?.(); });
  await midi.play();
  if (playing?.midi !== midi) return;
  // Its controls come with its sound; while it loads, the bar has Stop.
  loaded(midi);
  attachMidi(midi);
}

// Loading is over once sound is on its way.
function loaded(media) {
  if (!playing || (playing.midi ?? player) !== media || !playing.loading) return;
  playing.loading = false;
  showName();
}
player.addEventListener('canplay', () => loaded(player));
player.addEventListener('playing', () => loaded(player));

// The browser could not play what it was given. A failure to read the file
// (changed or removed on disk) says so; any other is the player's own.
player.addEventListener('error', async () => {
  if (!playing || playing.midi || !playing.url) return;
  const { item, blob } = playing;
  const mine = playing;
  let error = new PageFailure('cannot-play', player.error?.message || 'media error');
  try {
    await blob.slice(0, FIRST_READ_BYTES).arrayBuffer();
  } catch (failure) {
    error = readFailure(failure);
  }
  if (playing !== mine) return;
  stopPlaying();
  onFailure?.(item, error);
});

let onFailure = null;
// Who hears of a playback that fails after it started.
export function onPlayFailure(report) {
  onFailure = report;
}

let onEnd = null;
// Who hears when an entry has played to its end.
export function onPlayEnd(report) {
  onEnd = report;
}
player.addEventListener('ended', () => { if (playing && !playing.midi) onEnd?.(); });

// The page keeps clear of the bar by its real height, which changes with
// the zoom and the width; a bar that ends the page (at a large zoom) takes
// its own room.
new ResizeObserver(() => {
  const bar = $('player-bar');
  const fixed = !bar.hidden && getComputedStyle(bar).position === 'fixed';
  document.documentElement.style.setProperty('--player-height', `${fixed ? bar.getBoundingClientRect().height : 0}px`);
}).observe($('player-bar'));

function showBar(item, index) {
  item.el.querySelector(`tr[data-index="${index}"]`)?.classList.add('playing');
  $('player-bar').hidden = false;
  showName();
}

// Stops at once, also what is still loading: a press of Play that has not
// started yet never starts.
export function stopPlaying() {
  latest = null;
  if (!playing) return;
  if (playing.midi) {
    detachMidi();
    playing.midi.close();
  } else if (playing.url) {
    player.pause();
    player.removeAttribute('src');
    player.load();
    URL.revokeObjectURL(playing.url);
  }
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
  play(item, next, { fromRow }).catch((error) => onError(item, error));
  return true;
}

// Names what plays, and where it comes from, in the page's current language.
export function showName() {
  const skip = $('skip-link');
  showMidiWords();
  if (!playing) {
    $('now-playing').textContent = '';
    skip.textContent = t('skipToArchives');
    return;
  }
  const { item, index } = playing;
  const name = item.archive.entries[index].name;
  const what = t('fromArchive', name, item.file.name);
  $('now-playing').textContent = !playing.loading ? t('nowPlaying', what) : item.archive.holdsMidi ? `${t('loading', what)} ${t('midiStarting')}` : t('loading', what);
  $('player-bar').setAttribute('aria-busy', String(playing.loading));
  $('waveform').setAttribute('aria-label', t('waveformLabel', name));
  $('player-previous').disabled = neighbour(-1) === null;
  $('player-next').disabled = neighbour(1) === null;
  skip.textContent = t('skipToPlayer');
}

// Where the skip link leads: the player's first control while something plays.
export function playerControl() {
  if (!playing) return null;
  if (playing.loading && !playing.url) return $('player-close');
  return playing.midi ? $('midi-toggle') : player;
}

// The position follows the sound, a frame at a time while it plays.
function follow() {
  if (!playing || playing.midi || player.paused) return;
  if (player.duration > 0) drawPosition(player.currentTime / player.duration);
  requestAnimationFrame(follow);
}
player.addEventListener('play', follow);
player.addEventListener('seeked', () => { if (player.duration > 0) drawPosition(player.currentTime / player.duration); });

loopBox.addEventListener('change', () => {
  player.loop = loopBox.checked;
  if (playing?.midi) playing.midi.loop = loopBox.checked;
});
