// The one player at the bottom of the page: plays an entry's WAVE file, or a
// MIDI entry through the module's synthesizer, and marks its row while it
// plays. Both go through one shape (play, pause, currentTime, duration,
// loop and the media events): an <audio> element, or the module's MIDI
// playback with controls of the page's own.
import { $ } from './dom.js';
import { attachMidi, detachMidi, showMidiWords } from './midi-controls.js';
import { t } from './words.js';

const player = $('player');
const loopBox = $('player-loop');
let playing = null; // {item, index, url, midi}
let latest = null;

export function isPlaying(item, index) {
  return playing !== null && playing.item === item && playing.index === index;
}

export function isPlayingFrom(item) {
  return playing?.item === item;
}

// Rejects with the engine's error when the entry could not be extracted (or
// a MIDI entry can't be played); a later press wins over an earlier one.
export async function play(item, index) {
  const token = {};
  latest = token;
  if (item.archive.kind === 'mlk') return playMidi(item, index, token);
  const blob = await item.archive.extract(index);
  if (latest !== token) return;
  stopPlaying();
  playing = { item, index, url: URL.createObjectURL(blob), midi: null };
  showBar(item, index);
  player.hidden = false;
  player.loop = loopBox.checked;
  player.src = playing.url;
  player.play().catch(() => { /* the controls still let the user start it */ });
}

async function playMidi(item, index, token) {
  const midi = await item.archive.play(index, { loop: loopBox.checked });
  if (latest !== token) return midi.close();
  stopPlaying();
  playing = { item, index, url: null, midi };
  showBar(item, index);
  player.hidden = true;
  attachMidi(midi);
  midi.addEventListener('error', () => {
    if (playing?.midi !== midi) return;
    stopPlaying();
    onFailure?.(item, midi.error);
  });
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

function showBar(item, index) {
  item.el.querySelector(`tr[data-index="${index}"]`)?.classList.add('playing');
  showName();
  $('player-bar').hidden = false;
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
  $('player-bar').hidden = true;
}

// Names what plays in the page's current language.
export function showName() {
  if (playing) $('now-playing').textContent = t('nowPlaying', playing.item.archive.entries[playing.index].name);
  showMidiWords();
}

loopBox.addEventListener('change', () => {
  player.loop = loopBox.checked;
  if (playing?.midi) playing.midi.loop = loopBox.checked;
});
