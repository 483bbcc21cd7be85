// MIDI files and an MLK archive of them for the tests, with what each must
// give: durations worked out by hand from the tempo maps.
import { mlk, pattern } from '../support/archives.mjs';
import { controller, note, program, smf, tempo, track, trackName } from '../support/midi.mjs';

const q = 480;

// Three tracks: a conductor with three tempos (8 beats at 120 a minute, 4 at
// 60, 8 at 180), piano on every beat with the loop point (controller 111)
// at beat 4, strings every second beat. The notes end at beat 14; the last
// channel event, at beat 20, ends the music: 4 + 4 + 8/3 seconds.
export function loopSong() {
  const conductor = track([trackName(0, 'conductor'), tempo(0, 500000), tempo(8 * q, 1000000), tempo(12 * q, 333333)]);
  const piano = [trackName(0, 'piano'), program(0, 0, 0), controller(4 * q, 0, 111, 0), controller(20 * q, 0, 7, 100)];
  for (let b = 0; b < 14; b++) piano.push(...note(b * q, q - 60, 0, 60 + [0, 4, 7, 12][b % 4], 100));
  const strings = [trackName(0, 'strings'), program(0, 1, 48)];
  for (let b = 0; b < 14; b += 2) strings.push(...note(b * q, 2 * q - 60, 1, 48 + [0, 5, 7, 3][(b / 2) % 4], 90));
  return smf([conductor, track(piano), track(strings)], { division: q });
}
export const LOOP_SONG = { tracks: 3, duration: 4 + 4 + 8 * 0.333333, loopStart: 2 };

// Format 0, 96 ticks a beat at 100 a minute: melody and drums for 12 beats,
// then 4 beats of rest ended by a controller event: 16 beats of 0.6 s.
export function plainSong() {
  const d = 96;
  const events = [tempo(0, 600000), program(0, 0, 73)];
  for (let b = 0; b < 12; b++) {
    events.push(...note(b * d, d - 10, 0, 72 + (b % 5), 100), ...note(b * d, d / 4, 9, b % 2 ? 38 : 36, 110));
  }
  events.push(controller(16 * d, 0, 10, 64));
  return smf([track(events)], { division: d });
}
export const PLAIN_SONG = { tracks: 1, duration: 16 * 0.6, loopStart: null };

// SONG.MLK: the two songs, then the damaged entries.
export function songArchive() {
  const cut = loopSong();
  const entries = [
    { data: loopSong() },
    { data: plainSong() },
    { data: pattern(300, 5) },                         // no MIDI file at all
    { data: cut.subarray(0, Math.floor(cut.length / 2)) }, // cut short
    { data: new Uint8Array(0) },                       // length 0
  ];
  return { name: 'SONG.MLK', bytes: mlk(entries).bytes, entries };
}
// What the module says of each entry of SONG.MLK.
export const SONG_FACTS = [LOOP_SONG, PLAIN_SONG, { error: 'not-midi' }, { error: 'cut-short' }, { error: 'empty' }];
