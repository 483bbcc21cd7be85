// The player bar's controls for a MIDI entry: play and pause, the position
// to seek with, and the time and duration. They drive any object shaped
// like a media element (the module's MIDI playback).
import { $ } from './dom.js';
import { secondsText } from './format.js';
import { t } from './words.js';

const box = $('midi-controls');
const toggle = $('midi-toggle');
const seek = $('midi-seek');
const time = $('midi-time');
let media = null;
let dragging = false;

const clock = (s) => {
  const whole = Math.max(0, Math.floor(s));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
};

function show() {
  if (!media) return;
  toggle.textContent = t(media.paused ? 'resume' : 'pause');
  seek.setAttribute('aria-label', t('position'));
  seek.setAttribute('aria-valuetext', `${secondsText(media.currentTime)} / ${secondsText(media.duration)}`);
  if (!dragging) seek.value = String(media.duration > 0 ? Math.round((media.currentTime / media.duration) * 1000) : 0);
  time.textContent = `${clock(media.currentTime)} / ${clock(media.duration)}`;
}

const EVENTS = ['play', 'pause', 'timeupdate', 'ended'];

export function attachMidi(playback) {
  detachMidi();
  media = playback;
  for (const name of EVENTS) media.addEventListener(name, show);
  box.hidden = false;
  show();
}

export function detachMidi() {
  if (media) for (const name of EVENTS) media.removeEventListener(name, show);
  media = null;
  box.hidden = true;
}

// Words change with the page's language.
export function showMidiWords() {
  show();
}

toggle.addEventListener('click', () => {
  if (!media) return;
  if (media.paused) media.play().catch((error) => media.dispatchEvent(Object.assign(new Event('error'), { reason: error })));
  else media.pause();
});
seek.addEventListener('input', () => {
  dragging = true;
  if (media) time.textContent = `${clock((seek.value / 1000) * media.duration)} / ${clock(media.duration)}`;
});
seek.addEventListener('change', () => {
  dragging = false;
  if (media) media.currentTime = (seek.value / 1000) * media.duration;
});
