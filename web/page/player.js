// The one player at the bottom of the page: plays an entry's WAVE file, or a
// MIDI entry through the module's synthesizer, marks its row while it plays,
// draws a WAVE entry's waveform, steps to the previous or next entry with
// sound, and goes on by itself when asked. Both kinds go through one shape
// (play, pause, currentTime, duration, loop and the media events): an
// <audio> element, or the module's MIDI playback with controls of the
// page's own.
import { $ } from './dom.js';
import { canPlay } from './format.js';
import { attachMidi, detachMidi, showMidiWords } from './midi-controls.js';
import { replacedView } from './replacing.js';
import { clearWaveform, drawPosition, drawWaveform } from './waveform.js';
import { t } from './words.js';

const player = $('player');
const loopBox = $('player-loop');
let playing = null; // {item, index, url, midi, fromRow}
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

// Rejects with the engine's error when the entry could not be read (or a
// MIDI entry can't be played); a later press wins over an earlier one.
export async function play(item, index, { fromRow = false } = {}) {
  const token = {};
  latest = token;
  if (item.archive.kind === 'mlk') return playMidi(item, index, token, fromRow);
  // Every byte is read before anything says "Playing": a file that changed
  // or went away fails here, with the page's own words.
  // A replaced entry plays as the saved archive will hold it.
  const replaced = item.replaced?.get(index);
  const bytes = await (await (replaced ? item.archive.extractReplaced(index) : item.archive.extract(index))).arrayBuffer();
  if (latest !== token) return;
  stopPlaying();
  playing = { item, index, fromRow, url: URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' })), midi: null };
  showBar(item, index);
  player.hidden = false;
  $('waveform').hidden = false;
  drawWaveform($('waveform'), bytes, (replaced?.entry ?? item.archive.entries[index]).wave);
  player.loop = loopBox.checked;
  player.src = playing.url;
  player.play().catch(() => { /* the controls still let the user start it */ });
}

async function playMidi(item, index, token, fromRow) {
  const source = item.replaced?.has(index) ? replacedView(item) : item.archive;
  const midi = await source.play(index, { loop: loopBox.checked });
  if (latest !== token) return midi.close();
  stopPlaying();
  playing = { item, index, fromRow, url: null, midi };
  showBar(item, index);
  player.hidden = true;
  $('waveform').hidden = true;
  attachMidi(midi);
  midi.addEventListener('error', () => {
    if (playing?.midi !== midi) return;
    stopPlaying();
    onFailure?.(item, midi.error);
  });
  midi.addEventListener('ended', () => { if (playing?.midi === midi) onEnd?.(); });
  try {
    await midi.play();
  } catch (error) {
    if (playing?.midi === midi) stopPlaying();
    throw error;
  }
}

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

function showBar(item, index) {
  item.el.querySelector(`tr[data-index="${index}"]`)?.classList.add('playing');
  $('player-bar').hidden = false;
  showName();
}

export function stopPlaying() {
  if (!playing) return;
  if (playing.midi) {
    detachMidi();
    playing.midi.close();
  } else {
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
  $('now-playing').textContent = t('nowPlaying', t('fromArchive', name, item.file.name));
  $('waveform').setAttribute('aria-label', t('waveformLabel', name));
  $('player-previous').disabled = neighbour(-1) === null;
  $('player-next').disabled = neighbour(1) === null;
  skip.textContent = t('skipToPlayer');
}

// Where the skip link leads: the player's first control while something plays.
export function playerControl() {
  if (!playing) return null;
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
